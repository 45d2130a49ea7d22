/*
 * Defines each text accessor as a function holding a function-local static QString. On the first
 * call, lookUpText fills it from a key and a text form; later calls return it by reference. C++
 * runs that initialisation once even when first calls race on several threads, and the returned
 * reference stays valid for the rest of the process. The second names at the end are the same kind
 * of function, but they copy another accessor's text instead of doing a lookup. Both macros are
 * undefined after use, so they reach no other file.
 */
#include "shared/LocalizedTexts.h"

#include "shared/LocalizedTexts_p.h"

namespace signet::Texts {

// name becomes the accessor, key must be a string literal because it goes through QStringLiteral,
// and form names a TextForm enumerator. Only the first call costs a lookup, so a change to the
// string table during the run is not seen. For example, Retry() called twice does one lookUpText
// call with "Retry" and TextForm::Plain and returns the same QString object both times.
#define SIGNET_TEXT(name, key, form)                                                                         \
    const QString& name() {                                                                                  \
        static const QString text = lookUpText(QStringLiteral(key), TextForm::form);                         \
        return text;                                                                                         \
    }

// The second name keeps its own static copy, made by calling target at its own first read. Reading
// OptionsSave first therefore also triggers Save's lookup if that has not run yet. target must be
// one of the accessors above, named without parentheses, because the macro adds the call. Since
// both texts are fixed for the process, a second name and its target always hold equal text.
#define SIGNET_SECOND_NAME(name, target)                                                                     \
    const QString& name() {                                                                                  \
        static const QString text = target();                                                                \
        return text;                                                                                         \
    }

// The third argument picks the TextForm passed to lookUpText. The eleven reply-check entries from
// ZeroLength to HardError use ReplyError, and the six option labels from LengthOfPasswordHint to
// WarnIfSessionNotProvidedBySQRL use OptionLabel. Creed uses Creed, and every other entry uses
// Plain. Each use defines one function, so a name may appear only once, and it must match its
// declaration in the header. Two entries with the same key would still keep separate statics and
// do separate lookups.
SIGNET_TEXT(ExpandingPassword, "Expanding Password", Plain)
SIGNET_TEXT(CheckingPassword, "Checking Password", Plain)
SIGNET_TEXT(ExpandingRescueCode, "Expanding Rescue Code", Plain)
SIGNET_TEXT(Biometrics, "Biometrics", Plain)
SIGNET_TEXT(NetworkRequest, "Network Request", Plain)
SIGNET_TEXT(Initialising, "Initialising", Plain)
SIGNET_TEXT(Idle, "Idle", Plain)
SIGNET_TEXT(SendingQuery, "Sending Query", Plain)
SIGNET_TEXT(Ask, "Ask", Plain)
SIGNET_TEXT(SendingIdent, "Sending Ident", Plain)
SIGNET_TEXT(Retry, "Retry", Plain)
SIGNET_TEXT(Enable, "Enable", Plain)
SIGNET_TEXT(Disable, "Disable", Plain)
SIGNET_TEXT(Remove, "Remove", Plain)
SIGNET_TEXT(Continue, "Continue", Plain)
SIGNET_TEXT(Complete, "Complete", Plain)
SIGNET_TEXT(Error, "Error", Plain)
SIGNET_TEXT(IPAddressMismatchWarning, "IPAddressMismatchWarning", Plain)
SIGNET_TEXT(UnusableSuccessAddress, "UnusableSuccessAddress", Plain)
SIGNET_TEXT(NotYetWrittenErrorDescription, "I have not yet written this localized error description", Plain)
SIGNET_TEXT(ZeroLength, "ZeroLength", ReplyError)
SIGNET_TEXT(TooLong, "TooLong", ReplyError)
SIGNET_TEXT(NotaUTF8String, "NotaUTF8String", ReplyError)
SIGNET_TEXT(NotBase64URLEncoded, "NotBase64URLEncoded", ReplyError)
SIGNET_TEXT(MissingVerParameter, "MissingVerParameter", ReplyError)
SIGNET_TEXT(MissingNutParameter, "MissingNutParameter", ReplyError)
SIGNET_TEXT(MissingTIFParameter, "MissingTIFParameter", ReplyError)
SIGNET_TEXT(MissingQryParameter, "MissingQryParameter", ReplyError)
SIGNET_TEXT(BadIDAssociation, "BadIDAssociation", ReplyError)
SIGNET_TEXT(UsedFunctionNotSupportedByServer, "UsedFunctionNotSupportedByServer", ReplyError)
SIGNET_TEXT(HardError, "HardError", ReplyError)
SIGNET_TEXT(SiteCertificateNotVerified, "SiteCertificateNotVerified", Plain)
SIGNET_TEXT(SecureConnectionFailed, "SecureConnectionFailed", Plain)
SIGNET_TEXT(SiteUnreachable, "SiteUnreachable", Plain)
SIGNET_TEXT(SiteTimedOut, "SiteTimedOut", Plain)
SIGNET_TEXT(SiteConnectionFailed, "SiteConnectionFailed", Plain)
SIGNET_TEXT(Cancel, "Cancel", Plain)
SIGNET_TEXT(IDSuccessfullyImported, "ID successfully Imported", Plain)
SIGNET_TEXT(NoQRCodeRecognised, "No QR Code Recognised, Try Again", Plain)
SIGNET_TEXT(MultipleQRCodesDetected, "Multiple QR codes detected, Try Again", Plain)
SIGNET_TEXT(RescueCodeOnlyImportNotSupported, "Import of RescueCode Only ID Not yet supported", Plain)
SIGNET_TEXT(UnrecognisedDataInQRCode, "Unrecognised Data found in QR Code", Plain)
SIGNET_TEXT(SpoofingProtection, "Spoofing Protection", Plain)
SIGNET_TEXT(MITMProtection, "MITM Protection", Plain)
SIGNET_TEXT(UsePassword, "Use Password", Plain)
SIGNET_TEXT(Tap, "Tap", Plain)
SIGNET_TEXT(ToLogOn, "to Log On", Plain)
SIGNET_TEXT(QuestionFromServerAt, "Question From Server at:", Plain)
SIGNET_TEXT(OK, "OK", Plain)
SIGNET_TEXT(IncorrectPasswordSupplied, "Incorrect Password Supplied", Plain)
SIGNET_TEXT(TryAgain, "Try Again", Plain)
SIGNET_TEXT(SignInWithUnknownBiometric, "Sign in with Unknown Biometric", Plain)
SIGNET_TEXT(SignInWithFaceID, "Sign in with Face ID", Plain)
SIGNET_TEXT(SignInWithTouchID, "Sign in with Touch ID", Plain)
SIGNET_TEXT(SignInWithPassword, "Sign in with Password", Plain)
SIGNET_TEXT(EnterPassword, "Enter Password", Plain)
SIGNET_TEXT(UnhandledErrorPrefix,
            "An error ocurred and we don't like it.  This is not an error that we are handling well at the "
            "moment.  Its description is as follows: ",
            Plain)
SIGNET_TEXT(StaleNut,
            "Your SQRL choked on a stale nut.  Please refresh the login page of the website you are trying "
            "to log into and try again",
            Plain)
SIGNET_TEXT(UnknownIdentityAtSite,
            "When you tried to authenticate the website did not recognise you.  SQRL has sent the required "
            "information and you can complete the signup back in the website",
            Plain)
SIGNET_TEXT(LoginComplete, "LoginComplete", Plain)
SIGNET_TEXT(RescueCodeNag, "RescueCodeNag", Plain)
SIGNET_TEXT(LengthOfPasswordHint, "Length of Password Hint", OptionLabel)
SIGNET_TEXT(PasswordVerifyTime, "Password Verify Time", OptionLabel)
SIGNET_TEXT(AskSitesToOnlyAcceptSQRL, "Ask websites to only accept SQRL", OptionLabel)
SIGNET_TEXT(AskSitesToOnlyAcceptSQRLForRecovery, "Ask websites to only accept SQRL for account recovery",
            OptionLabel)
SIGNET_TEXT(WarnOnIPAddressMismatch, "Warn on unexpected IP address missmatch", OptionLabel)
SIGNET_TEXT(WarnIfSessionNotProvidedBySQRL, "Warn if session not provided by SQRL", OptionLabel)
SIGNET_TEXT(CurrentPassword, "Current Password", Plain)
SIGNET_TEXT(NewPassword, "New Password", Plain)
SIGNET_TEXT(RepeatNewPassword, "Repeat New Password", Plain)
SIGNET_TEXT(Save, "Save", Plain)
SIGNET_TEXT(SaveFailed, "Save Failed", Plain)
SIGNET_TEXT(SaveComplete, "Save Complete", Plain)
SIGNET_TEXT(Creed, "Creed", Creed)
SIGNET_TEXT(UserHasRecorededRescueCode, "UserHasRecorededRescueCode", Plain)
SIGNET_TEXT(UserHasNotRecorededRescueCode, "UserHasNotRecorededRescueCode", Plain)
SIGNET_TEXT(RescueCodeProof, "RescueCodeProof", Plain)
SIGNET_TEXT(SetPasswordInstructions,
            "Enter a password to protect your SQRL ID, You will only be prompted for this password when "
            "biometrics are not available",
            Plain)
SIGNET_TEXT(SetPassword, "Set Password", Plain)
SIGNET_TEXT(FriendlyHandle, "A friendly 'handle' for your SQRL ID", Plain)
SIGNET_TEXT(YouAreDone, "You are done.  Tap below to try out your new SQRL Identity", Plain)
SIGNET_TEXT(Done, "Done", Plain)
SIGNET_TEXT(VisitSQRLSiteToTest, "Visit a SQRL Login Enabled Site to Test", Plain)
SIGNET_TEXT(FoundIDAtInstall, "FoundIDAtInstall", Plain)
SIGNET_TEXT(Yes, "Yes", Plain)
SIGNET_TEXT(Delete, "Delete", Plain)
SIGNET_TEXT(IDDeleteConfirmation, "IDDeleteConfirmation", Plain)
SIGNET_TEXT(BackupYourID, "BackupYourID", Plain)

SIGNET_SECOND_NAME(UnlocalizedErrorDescription, NotYetWrittenErrorDescription)
SIGNET_SECOND_NAME(OptionsSave, Save)
SIGNET_SECOND_NAME(OptionsCancel, Cancel)
SIGNET_SECOND_NAME(OptionsSaveFailed, SaveFailed)
SIGNET_SECOND_NAME(OptionsSaveComplete, SaveComplete)

#undef SIGNET_TEXT
#undef SIGNET_SECOND_NAME

} // namespace signet::Texts
