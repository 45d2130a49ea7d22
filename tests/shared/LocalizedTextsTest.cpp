/*
 * Checks the Texts accessors against the main bundle's string table. A data-driven test pairs each
 * accessor with the key it must look up. Further tests call Texts::lookUpText directly with a
 * bundle holding no tables, with and without an application bundle, to fix the fallback order for
 * each text form. The remaining tests check that alias accessors give the same text as their
 * primary names, that concurrent reads share one string object, and that registerPageURL and isPad
 * give fixed answers.
 */
#include "shared/LocalizedTexts.h"
#include "shared/LocalizedTexts_p.h"
#include "shared/ProcessConstants.h"

#include "platform/runtime/Bundle.h"

#include <QTest>

#include <thread>

using namespace signet;

using TextAccessor = const QString& (*)();
// Registering the function-pointer type lets a QTest data column hold it. The accessors return
// references, which the test below relies on to compare addresses.
Q_DECLARE_METATYPE(TextAccessor)

namespace {

// The keys whose display text the main string table supplies.
bool isIdentifierKey(const QString& key) {
    // The list is built once, on the first call. It must stay in step with the table rows: a
    // listed key that reads as itself fails the inequality check, and an identifier key left off
    // the list fails the equality check against its own key.
    static const QStringList identifiers{QStringLiteral("IPAddressMismatchWarning"),
                                         QStringLiteral("ZeroLength"),
                                         QStringLiteral("TooLong"),
                                         QStringLiteral("NotaUTF8String"),
                                         QStringLiteral("NotBase64URLEncoded"),
                                         QStringLiteral("MissingVerParameter"),
                                         QStringLiteral("MissingNutParameter"),
                                         QStringLiteral("MissingTIFParameter"),
                                         QStringLiteral("MissingQryParameter"),
                                         QStringLiteral("BadIDAssociation"),
                                         QStringLiteral("UsedFunctionNotSupportedByServer"),
                                         QStringLiteral("HardError"),
                                         QStringLiteral("Creed"),
                                         QStringLiteral("RescueCodeNag"),
                                         QStringLiteral("UserHasRecorededRescueCode"),
                                         QStringLiteral("UserHasNotRecorededRescueCode"),
                                         QStringLiteral("RescueCodeProof"),
                                         QStringLiteral("FoundIDAtInstall"),
                                         QStringLiteral("IDDeleteConfirmation"),
                                         QStringLiteral("BackupYourID")};
    return identifiers.contains(key);
}

} // namespace

// Every slot reads global accessors or the shared main bundle. The only state a slot changes is
// through throwaway bundles it builds itself, so the slots do not depend on each other's order.
class LocalizedTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One row per accessor. The row tag names the accessor, so a failure report points straight at
    // the constant whose key is wrong.
    void everyConstantReadsItsKey_data() {
        QTest::addColumn<TextAccessor>("accessor");
        QTest::addColumn<QString>("key");
// The macro stringises the accessor name for the tag and takes the address of the static accessor.
// The name and the key are separate arguments because most keys are English phrases, not the
// accessor's name.
#define ROW(name, key) QTest::newRow(#name) << TextAccessor(&Texts::name) << QStringLiteral(key)
        ROW(ExpandingPassword, "Expanding Password");
        ROW(CheckingPassword, "Checking Password");
        ROW(ExpandingRescueCode, "Expanding Rescue Code");
        ROW(Biometrics, "Biometrics");
        ROW(NetworkRequest, "Network Request");
        ROW(Initialising, "Initialising");
        ROW(Idle, "Idle");
        ROW(SendingQuery, "Sending Query");
        ROW(Ask, "Ask");
        ROW(SendingIdent, "Sending Ident");
        ROW(Retry, "Retry");
        ROW(Enable, "Enable");
        ROW(Disable, "Disable");
        ROW(Remove, "Remove");
        ROW(Continue, "Continue");
        ROW(Complete, "Complete");
        ROW(Error, "Error");
        ROW(IPAddressMismatchWarning, "IPAddressMismatchWarning");
        ROW(NotYetWrittenErrorDescription, "I have not yet written this localized error description");
        ROW(ZeroLength, "ZeroLength");
        ROW(TooLong, "TooLong");
        ROW(NotaUTF8String, "NotaUTF8String");
        ROW(NotBase64URLEncoded, "NotBase64URLEncoded");
        ROW(MissingVerParameter, "MissingVerParameter");
        ROW(MissingNutParameter, "MissingNutParameter");
        ROW(MissingTIFParameter, "MissingTIFParameter");
        ROW(MissingQryParameter, "MissingQryParameter");
        ROW(BadIDAssociation, "BadIDAssociation");
        ROW(UsedFunctionNotSupportedByServer, "UsedFunctionNotSupportedByServer");
        ROW(HardError, "HardError");
        ROW(Cancel, "Cancel");
        ROW(IDSuccessfullyImported, "ID successfully Imported");
        ROW(NoQRCodeRecognised, "No QR Code Recognised, Try Again");
        ROW(MultipleQRCodesDetected, "Multiple QR codes detected, Try Again");
        ROW(RescueCodeOnlyImportNotSupported, "Import of RescueCode Only ID Not yet supported");
        ROW(UnrecognisedDataInQRCode, "Unrecognised Data found in QR Code");
        ROW(SpoofingProtection, "Spoofing Protection");
        ROW(MITMProtection, "MITM Protection");
        ROW(UsePassword, "Use Password");
        ROW(Tap, "Tap");
        ROW(ToLogOn, "to Log On");
        ROW(QuestionFromServerAt, "Question From Server at:");
        ROW(OK, "OK");
        ROW(IncorrectPasswordSupplied, "Incorrect Password Supplied");
        ROW(TryAgain, "Try Again");
        ROW(SignInWithUnknownBiometric, "Sign in with Unknown Biometric");
        ROW(SignInWithFaceID, "Sign in with Face ID");
        ROW(SignInWithTouchID, "Sign in with Touch ID");
        ROW(SignInWithPassword, "Sign in with Password");
        ROW(EnterPassword, "Enter Password");
        // Long keys must match the table's key exactly, including the double blanks between
        // sentences and the closing blank, or the lookup misses and the equality check fails.
        ROW(UnhandledErrorPrefix,
            "An error ocurred and we don't like it.  This is not an error that we are handling "
            "well at the moment.  Its description is as follows: ");
        ROW(StaleNut,
            "Your SQRL choked on a stale nut.  Please refresh the login page of the website you are trying "
            "to log into and try again");
        ROW(UnknownIdentityAtSite,
            "When you tried to authenticate the website did not recognise you.  SQRL has sent "
            "the required information and you can complete the signup back in the website");
        ROW(RescueCodeNag, "RescueCodeNag");
        ROW(LengthOfPasswordHint, "Length of Password Hint");
        ROW(PasswordVerifyTime, "Password Verify Time");
        ROW(AskSitesToOnlyAcceptSQRL, "Ask websites to only accept SQRL");
        ROW(AskSitesToOnlyAcceptSQRLForRecovery, "Ask websites to only accept SQRL for account recovery");
        ROW(WarnOnIPAddressMismatch, "Warn on unexpected IP address missmatch");
        ROW(WarnIfSessionNotProvidedBySQRL, "Warn if session not provided by SQRL");
        ROW(CurrentPassword, "Current Password");
        ROW(NewPassword, "New Password");
        ROW(RepeatNewPassword, "Repeat New Password");
        ROW(Save, "Save");
        ROW(SaveFailed, "Save Failed");
        ROW(SaveComplete, "Save Complete");
        ROW(Creed, "Creed");
        ROW(UserHasRecorededRescueCode, "UserHasRecorededRescueCode");
        ROW(UserHasNotRecorededRescueCode, "UserHasNotRecorededRescueCode");
        ROW(RescueCodeProof, "RescueCodeProof");
        ROW(SetPasswordInstructions,
            "Enter a password to protect your SQRL ID, You will only be prompted for this "
            "password when biometrics are not available");
        ROW(SetPassword, "Set Password");
        ROW(FriendlyHandle, "A friendly 'handle' for your SQRL ID");
        ROW(YouAreDone, "You are done.  Tap below to try out your new SQRL Identity");
        ROW(Done, "Done");
        ROW(VisitSQRLSiteToTest, "Visit a SQRL Login Enabled Site to Test");
        ROW(FoundIDAtInstall, "FoundIDAtInstall");
        ROW(Yes, "Yes");
        ROW(Delete, "Delete");
        ROW(IDDeleteConfirmation, "IDDeleteConfirmation");
        ROW(BackupYourID, "BackupYourID");
#undef ROW
    }

    // English keys have no entry in the main table and read as themselves; identifier keys get
    // the table's display text. A misspelt key shows up either way.
    void everyConstantReadsItsKey() {
        QFETCH(TextAccessor, accessor);
        QFETCH(QString, key);
        // Both sides go through the main bundle, so this holds whether or not the key has a table
        // entry. The two branches below then say which case was expected.
        QCOMPARE(accessor(), Bundle::main().localizedString(key));
        if (isIdentifierKey(key))
            QVERIFY(accessor() != key);
        else
            QCOMPARE(accessor(), key);
        // Equal addresses on two calls show the accessor hands back one stored string rather than
        // building a new one per call.
        QCOMPARE(&accessor(), &accessor());
    }

    // One row per text form. Each key is one that the main table would translate, so getting the
    // key back proves the tables were not consulted.
    void withoutAStringTableTextsAreTheirKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("form");
        QTest::newRow("reminder") << "RescueCodeNag" << int(Texts::TextForm::Plain);
        QTest::newRow("reply error") << "ZeroLength" << int(Texts::TextForm::ReplyError);
        QTest::newRow("option label") << "Password Verify Time" << int(Texts::TextForm::OptionLabel);
        QTest::newRow("creed") << "Creed" << int(Texts::TextForm::Creed);
    }

    void withoutAStringTableTextsAreTheirKeys() {
        QFETCH(QString, key);
        QFETCH(int, form);
        // The resource path holds no string tables, so every lookup against this bundle misses.
        const Bundle empty(QStringLiteral("test.empty"), QStringLiteral(":/no-tables-here"));
        // The same table-less bundle as application bundle, and then no application bundle at all,
        // both end with the key itself.
        QCOMPARE(Texts::lookUpText(key, Texts::TextForm(form), empty, &empty), key);
        QCOMPARE(Texts::lookUpText(key, Texts::TextForm(form), empty, nullptr), key);
    }

    void replyErrorsComeFromTheApplicationBundle() {
        const Bundle empty(QStringLiteral("test.empty"), QStringLiteral(":/no-tables-here"));
        const QString fromMain = Bundle::main().localizedString(QStringLiteral("ZeroLength"));
        // This guards the later comparisons: if the main table had no entry, the key and the
        // translation would be equal and the test could not tell which bundle answered.
        QVERIFY(fromMain != QStringLiteral("ZeroLength"));
        // The application's bundle is asked first, for reply errors only.
        QCOMPARE(Texts::lookUpText(QStringLiteral("ZeroLength"), Texts::TextForm::ReplyError, empty,
                                   &Bundle::main()),
                 fromMain);
        // The Plain form skips the application bundle even though main would translate Creed. The
        // table bundle is empty here, so the key comes back unchanged.
        QCOMPARE(Texts::lookUpText(QStringLiteral("Creed"), Texts::TextForm::Plain, empty, &Bundle::main()),
                 QStringLiteral("Creed"));
        // No bundle with the application's identifier: the main bundle answers.
        QCOMPARE(Texts::lookUpText(QStringLiteral("ZeroLength"), Texts::TextForm::ReplyError, Bundle::main(),
                                   nullptr),
                 fromMain);
    }

    // Callers append an error description straight after the prefix, so the closing blank is what
    // separates the colon from that text.
    void unhandledErrorTextKeepsItsClosingBlank() {
        QVERIFY(Texts::UnhandledErrorPrefix().endsWith(QStringLiteral("follows: ")));
        // Example: prefix plus "x" ends in ": x", with exactly one blank between them.
        QVERIFY((Texts::UnhandledErrorPrefix() + QStringLiteral("x")).endsWith(QStringLiteral(": x")));
    }

    // Each alias must give equal text. Only the values are compared here, not the addresses.
    void secondNamesShareTheText() {
        QCOMPARE(Texts::OptionsCancel(), Texts::Cancel());
        QCOMPARE(Texts::OptionsSave(), Texts::Save());
        QCOMPARE(Texts::OptionsSaveFailed(), Texts::SaveFailed());
        QCOMPARE(Texts::OptionsSaveComplete(), Texts::SaveComplete());
        QCOMPARE(Texts::UnlocalizedErrorDescription(), Texts::NotYetWrittenErrorDescription());
    }

    // Eight threads read HardError at once. Each stores the address it got, and all eight must be
    // the same object.
    void firstReadsFromManyThreadsAgree() {
        std::vector<const QString*> seen(8);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&seen, i] { seen[i] = &Texts::HardError(); });
        for (auto& thread : threads)
            thread.join();
        for (const auto* text : seen)
            QCOMPARE(text, seen.front());
    }

    // The URL is checked by shape only: https, the "/register/" path, some host and no query. The
    // address check shows every call returns one stored URL.
    void registerPage() {
        const QUrl& url = registerPageURL();
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QCOMPARE(url.path(), QStringLiteral("/register/"));
        QVERIFY(!url.host().isEmpty());
        QVERIFY(!url.hasQuery());
        QCOMPARE(&registerPageURL(), &url);
    }

    // In this build isPad answers false.
    void desktopIsNoPad() {
        QCOMPARE(isPad(), false);
    }
};

QTEST_GUILESS_MAIN(LocalizedTextsTest)
#include "LocalizedTextsTest.moc"
