/*
 * Drives the biometrics prompt through a scripted user-presence service. Each test presents the
 * prompt over a plain root screen in a real window. The tests check its wording and image for each
 * biometry type, and that the switch writes the stored preference. They check that it leaves at
 * once when the user was already asked or biometry is missing, and how the dismiss button hands
 * off to a delegate. They also check that text contrast and hit sizes are large enough.
 * Preferences are reset before each test and kept in a temporary settings folder that main sets
 * up.
 */
#include "screens/identity/BiometricsManagerViewController.h"
#include "keeping/Biometrics.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "screens/identity/AspectFitImageView.h"
#include "screens/identity/BiometricsManagerDelegateProtocol.h"
#include "support/Legibility.h"
#include "uikit/Button.h"
#include "uikit/Window.h"
#include "widgets/ImageAsset.h"
#include "widgets/Switch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace signet;

// Lets BiometryType values travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(signet::BiometryType)

namespace {

// The prompt presented over a host screen, as a storyboard scene would show it.
struct Prompt {
    Window window;
    ViewController* host = nullptr;
    // A guarded pointer, because the host takes the prompt's unique_ptr when presenting it. The
    // pointer reads as null once the prompt is destroyed.
    QPointer<BiometricsManagerViewController> prompt;

    // The window is set up and shown first, so the host is on screen before the prompt is
    // presented over it. The delegate is assigned before presenting, so it is in place from the
    // start.
    explicit Prompt(std::shared_ptr<UserPresence> presence,
                    std::shared_ptr<BiometricsManagerDelegateProtocol> delegate = {}) {
        auto root = std::make_unique<ViewController>();
        host = root.get();
        window.resize(400, 600);
        window.setRootViewController(std::move(root));
        window.makeKeyAndVisible();
        auto made = std::make_unique<BiometricsManagerViewController>(std::move(presence));
        made->delegate = std::move(delegate);
        prompt = made.get();
        host->present(std::move(made), false);
    }
    // Shown means the prompt still exists and is what the host presents. A prompt that dismissed
    // itself fails one of the two checks.
    [[nodiscard]] bool shown() const { return prompt && host->presentedViewController() == prompt; }
};

// Counts finish calls so a test can see the delegate was told exactly once.
struct CountingDelegate : BiometricsManagerDelegateProtocol {
    int finished = 0;
    void biometricsManagerDidFinish() override { ++finished; }
};

// A scripted presence service of the given biometry type. Availability is passed through for the
// rows that need it off.
std::shared_ptr<ScriptedUserPresence> presenceOf(BiometryType type, bool available = true) {
    auto presence = std::make_shared<ScriptedUserPresence>(available);
    presence->setBiometryType(type);
    return presence;
}

} // namespace

class BiometricsManagerViewControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void showsTheKindOfCheck_data();
    void showsTheKindOfCheck();
    void switchStoresThePreference();
    void leavesAtOnce_data();
    void leavesAtOnce();
    void dismissButton();
    void controlsAreLegibleAndLargeEnoughToHit();
};

// Both stored flags are cleared, so each test starts as a user never asked who does not want
// biometrics. leavesAtOnce then sets them itself.
void BiometricsManagerViewControllerTest::init() {
    Biometrics::set(false, Biometrics::BoolDefaultKey::promptedUserBefore);
    Biometrics::set(false, Biometrics::BoolDefaultKey::userWantsBiometrics);
}

void BiometricsManagerViewControllerTest::showsTheKindOfCheck_data() {
    QTest::addColumn<BiometryType>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("face") << BiometryType::FaceID << "Enable Face ID?";
    QTest::newRow("fingerprint") << BiometryType::TouchID << "Enable Touch ID?";
    // A type number with no name of its own falls back to the generic wording.
    QTest::newRow("other") << static_cast<BiometryType>(7) << "Enable Unknown Biometric?";
}

void BiometricsManagerViewControllerTest::showsTheKindOfCheck() {
    QFETCH(BiometryType, type);
    QFETCH(QString, text);
    Prompt screen(presenceOf(type));
    QVERIFY(screen.shown());
    QCOMPARE(screen.prompt->promptLabel()->text(), text);
    QVERIFY(!screen.prompt->biometricsToggle()->isChecked());
    // The expected picture comes from the screen's own lookup by type number. The test checks that
    // the image shown is that one, not any particular drawing.
    const QByteArray expected = BiometricsManager::biometryTypeImage(static_cast<int>(type));
    const QImage shown = screen.prompt->biometryTypeImageView()->image();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, imageFromData(expected));
}

void BiometricsManagerViewControllerTest::switchStoresThePreference() {
    Prompt screen(presenceOf(BiometryType::FaceID));
    // Each click flips the switch and must write the preference straight away. This is checked
    // after both the on click and the off click.
    QTest::mouseClick(screen.prompt->biometricsToggle(), Qt::LeftButton);
    QVERIFY(Biometrics::boolValue(Biometrics::BoolDefaultKey::userWantsBiometrics));
    QVERIFY(screen.prompt->biometricsToggle()->isChecked());
    QTest::mouseClick(screen.prompt->biometricsToggle(), Qt::LeftButton);
    QVERIFY(!Biometrics::boolValue(Biometrics::BoolDefaultKey::userWantsBiometrics));
    QVERIFY(!screen.prompt->biometricsToggle()->isChecked());
}

void BiometricsManagerViewControllerTest::leavesAtOnce_data() {
    QTest::addColumn<bool>("promptedBefore");
    QTest::addColumn<bool>("available");
    QTest::addColumn<BiometryType>("type");
    QTest::addColumn<QByteArray>("logLine");
    QTest::newRow("prompted before") << true << true << BiometryType::FaceID
                                     << QByteArray("Exiting to avoid re prompting user to enable biometrics");
    QTest::newRow("no biometry") << false << true << BiometryType::None
                                 << QByteArray("Exiting on devices that do not support biometrics");
    QTest::newRow("no authority") << false << false << BiometryType::TouchID
                                  << QByteArray("Exiting on devices that do not support biometrics");
}

void BiometricsManagerViewControllerTest::leavesAtOnce() {
    QFETCH(bool, promptedBefore);
    QFETCH(bool, available);
    QFETCH(BiometryType, type);
    QFETCH(QByteArray, logLine);
    Biometrics::set(promptedBefore, Biometrics::BoolDefaultKey::promptedUserBefore);
    // The stored wish is true, so a switch still off afterwards shows the preference was never
    // loaded into the controls.
    Biometrics::set(true, Biometrics::BoolDefaultKey::userWantsBiometrics);
    // The screen logs why it leaves. ignoreMessage expects that info line and keeps it out of the
    // output, and the test fails if the line is not logged.
    QTest::ignoreMessage(QtInfoMsg, logLine.constData());
    Prompt screen(presenceOf(type, available));
    // QTRY_VERIFY polls while events run, because leaving may happen after the constructor
    // returns.
    QTRY_VERIFY(!screen.shown());
    // Its controls were left untouched.
    if (screen.prompt) {
        QCOMPARE(screen.prompt->promptLabel()->text(), QString());
        QVERIFY(!screen.prompt->biometricsToggle()->isChecked());
    }
}

void BiometricsManagerViewControllerTest::dismissButton() {
    {
        // Without a delegate, the button dismisses the prompt itself. The scope ends this window
        // before the second case.
        Prompt screen(presenceOf(BiometryType::TouchID));
        QTest::mouseClick(screen.prompt->dismissButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen.shown());
    }
    auto delegate = std::make_shared<CountingDelegate>();
    Prompt screen(presenceOf(BiometryType::TouchID), delegate);
    QTest::mouseClick(screen.prompt->dismissButton(), Qt::LeftButton);
    // The click itself calls the delegate, so the count is checked without waiting.
    QCOMPARE(delegate->finished, 1);
    // With a delegate, leaving is the delegate's business.
    QVERIFY(screen.shown());
}

void BiometricsManagerViewControllerTest::controlsAreLegibleAndLargeEnoughToHit() {
    Prompt screen(presenceOf(BiometryType::FaceID));
    // Contrast and geometry mean something only once the window has been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(&screen.window));
    for (QWidget* text :
         std::initializer_list<QWidget*>{screen.prompt->promptLabel(), screen.prompt->dismissButton()})
        QVERIFY2(testing::drawnContrast(*text) >= 4.5, qPrintable(text->objectName()));
    for (QWidget* control :
         std::initializer_list<QWidget*>{screen.prompt->dismissButton(), screen.prompt->biometricsToggle()}) {
        // Each control must be at least 44 pixels wide and 28 high, and lie wholly inside the
        // prompt's view.
        QVERIFY2(control->width() >= 44 && control->height() >= 28, qPrintable(control->objectName()));
        QVERIFY(screen.prompt->view()->rect().contains(testing::frameIn(*control, *screen.prompt->view())));
    }
}

int main(int argc, char** argv) {
    // Preferences go to a settings folder of the test's own.
    QTemporaryDir config;
    // Set before the application object exists, so stored preferences land in the temporary folder
    // and go when it is removed.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    BiometricsManagerViewControllerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "BiometricsManagerViewControllerTest.moc"
