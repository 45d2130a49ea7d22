#pragma once

#include <QString>

namespace signet::Texts {

// Texts shown to the user, progress statuses and error descriptions. Each is looked up once, on
// first read, in the string table by its key (the English text, or an identifier whose display text
// only the table supplies) and keeps that text for the process; a key without a translation reads
// as itself. Keys are exact, double blanks and trailing blanks included.

// Progress status texts of the identity core and keeping.
// "Expanding Password"
const QString& ExpandingPassword();
// "Checking Password"
const QString& CheckingPassword();
// "Expanding Rescue Code"
const QString& ExpandingRescueCode();
const QString& Biometrics();

// Protocol client: transport status, state names and error descriptions.
// "Network Request"
const QString& NetworkRequest();
const QString& Initialising();
const QString& Idle();
// "Sending Query"
const QString& SendingQuery();
const QString& Ask();
// "Sending Ident"
const QString& SendingIdent();
const QString& Retry();
const QString& Enable();
const QString& Disable();
const QString& Remove();
const QString& Continue();
const QString& Complete();
const QString& Error();
const QString& IPAddressMismatchWarning();
const QString& UnusableSuccessAddress();
// "I have not yet written this localized error description"
const QString& NotYetWrittenErrorDescription();

// Reply-check errors, looked up in the bundle with the application's identifier.
const QString& ZeroLength();
const QString& TooLong();
const QString& NotaUTF8String();
const QString& NotBase64URLEncoded();
const QString& MissingVerParameter();
const QString& MissingNutParameter();
const QString& MissingTIFParameter();
const QString& MissingQryParameter();
const QString& BadIDAssociation();
const QString& UsedFunctionNotSupportedByServer();
const QString& HardError();

// Transport failures, each followed by the network layer's own text.
const QString& SiteCertificateNotVerified();
const QString& SecureConnectionFailed();
const QString& SiteUnreachable();
const QString& SiteTimedOut();
const QString& SiteConnectionFailed();

// Application shell.
const QString& Cancel();

// Scanner screen.
// "ID successfully Imported"
const QString& IDSuccessfullyImported();
// "No QR Code Recognised, Try Again"
const QString& NoQRCodeRecognised();
// "Multiple QR codes detected, Try Again"
const QString& MultipleQRCodesDetected();
// "Import of RescueCode Only ID Not yet supported"
const QString& RescueCodeOnlyImportNotSupported();
// "Unrecognised Data found in QR Code"
const QString& UnrecognisedDataInQRCode();

// Sign-in screen.
// "Spoofing Protection"
const QString& SpoofingProtection();
// "MITM Protection"
const QString& MITMProtection();
// "Use Password"
const QString& UsePassword();
const QString& Tap();
// "to Log On"
const QString& ToLogOn();
// "Question From Server at:"
const QString& QuestionFromServerAt();
const QString& OK();
// "Incorrect Password Supplied"
const QString& IncorrectPasswordSupplied();
// "Try Again"
const QString& TryAgain();
// "Sign in with Unknown Biometric"
const QString& SignInWithUnknownBiometric();
// "Sign in with Face ID"
const QString& SignInWithFaceID();
// "Sign in with Touch ID"
const QString& SignInWithTouchID();
// "Sign in with Password"
const QString& SignInWithPassword();
// "Enter Password"
const QString& EnterPassword();
// "An error ocurred and we don't like it.  This is not an error that we are handling well at the moment.  Its
// description is as follows: "
const QString& UnhandledErrorPrefix();
// "Your SQRL choked on a stale nut.  Please refresh the login page of the website you are trying to log into
// and try again"
const QString& StaleNut();
// "When you tried to authenticate the website did not recognise you.  SQRL has sent the required information
// and you can complete the signup back in the website"
const QString& UnknownIdentityAtSite();
// The site has signed the user in.
const QString& LoginComplete();

// Rescue-code reminder.
const QString& RescueCodeNag();

// Options and password change; the option labels.
// "Length of Password Hint"
const QString& LengthOfPasswordHint();
// "Password Verify Time"
const QString& PasswordVerifyTime();
// "Ask websites to only accept SQRL"
const QString& AskSitesToOnlyAcceptSQRL();
// "Ask websites to only accept SQRL for account recovery"
const QString& AskSitesToOnlyAcceptSQRLForRecovery();
// "Warn on unexpected IP address missmatch"
const QString& WarnOnIPAddressMismatch();
// "Warn if session not provided by SQRL"
const QString& WarnIfSessionNotProvidedBySQRL();
// "Current Password"
const QString& CurrentPassword();
// "New Password"
const QString& NewPassword();
// "Repeat New Password"
const QString& RepeatNewPassword();
const QString& Save();
// "Save Failed"
const QString& SaveFailed();
// "Save Complete"
const QString& SaveComplete();

// Rescue-code screen.
const QString& Creed();
const QString& UserHasRecorededRescueCode();
const QString& UserHasNotRecorededRescueCode();
const QString& RescueCodeProof();

// Set-password view.
// "Enter a password to protect your SQRL ID, You will only be prompted for this password when biometrics are
// not available"
const QString& SetPasswordInstructions();
// "Set Password"
const QString& SetPassword();
// "A friendly 'handle' for your SQRL ID"
const QString& FriendlyHandle();

// Identity-created and identity generator screens.
// "You are done.  Tap below to try out your new SQRL Identity"
const QString& YouAreDone();
const QString& Done();
// "Visit a SQRL Login Enabled Site to Test"
const QString& VisitSQRLSiteToTest();

// Screen shown when an identity is found at install.
const QString& FoundIDAtInstall();
const QString& Yes();
const QString& Delete();
const QString& IDDeleteConfirmation();
const QString& BackupYourID();

// Second names: each takes the text of the constant it names at its own first read.
const QString& UnlocalizedErrorDescription(); // NotYetWrittenErrorDescription, read by the protocol client's
                                              // fallback error description
const QString& OptionsSave();                 // Save, read by the options screen's model
const QString& OptionsCancel();               // Cancel, read by the options screen's model
const QString& OptionsSaveFailed();           // SaveFailed, read by the options screen's save handler
const QString& OptionsSaveComplete();         // SaveComplete, read by the options screen's save handler

} // namespace signet::Texts
