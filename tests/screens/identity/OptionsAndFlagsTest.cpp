/*
 * Drives the identity options screen through its real widgets to check how it shows, edits and
 * saves the stored identity's settings and password. Each test builds a Screen, which puts a fresh
 * OptionsAndFlagsViewController in its own window and finds widgets by object name. Before each
 * test, init stores one identity opened by "current password", with hint length 7, verify time 9
 * and options 0x0014. Tests then type, click and press keys, and read back the fields, the
 * controller's model, its toasts and the identities left in storage. The save rule itself is also
 * checked directly through the static saveAllowed.
 */
#include "AdminScreensTestSupport.h"

#include "platform/runtime/Resolver.h"
#include "protocol/CompositionRoot.h"
#include "screens/identity/OptionsAndFlagsViewController.h"
#include "screens/identity/Stepper.h"
#include "shared/LocalizedTexts.h"
#include "support/Legibility.h"
#include "uikit/Button.h"
#include "uikit/Window.h"
#include "widgets/Switch.h"
#include "widgets/Theme.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>

using namespace signet;
using namespace signet::testing;

namespace {

// password opens the identity that init stores, and strongPassword is a new password that the
// meter rows below score 4 (progress 1.0).
const QString password = QStringLiteral("current password");
const QString strongPassword = QStringLiteral("purple monkey dish");

// The screen in a window of its own, as the administration tabs show it.
struct Screen {
    Window window;
    // Not owning: the window owns the controller once setRootViewController takes it, so this
    // pointer is read from made before the move, while made still holds it.
    OptionsAndFlagsViewController* controller;

    Screen() {
        auto made = std::make_unique<OptionsAndFlagsViewController>();
        made->setKeyStretchingClock(jumpingClock());
        controller = made.get();
        window.resize(600, 900);
        window.setRootViewController(std::move(made));
        window.makeKeyAndVisible();
        (void)controller->view();
    }

    // Looks a widget up by object name among the view's descendants; Q_ASSERT stops debug builds
    // on a wrong name, while release builds would return null.
    template <typename W> W* find(const char* name) {
        W* widget = controller->view()->findChild<W*>(QString::fromLatin1(name));
        Q_ASSERT(widget);
        return widget;
    }
    QLineEdit* field(const char* name) { return find<QLineEdit>(name); }
    Switch* toggle(const char* name) { return find<Switch>(name); }
    QAbstractButton* save() { return find<QAbstractButton>("saveButton"); }
    void type(const char* name, const QString& text) { QTest::keyClicks(field(name), text); }
    // The four option switches in a fixed order (sqrlOnly, hardLock, mitmWarn, noCPSWarn), so a
    // test can compare them as one list.
    QList<bool> switches() {
        return {toggle("sqrlOnlySwitch")->isChecked(), toggle("hardLockSwitch")->isChecked(),
                toggle("mitmWarnSwitch")->isChecked(), toggle("noCPSWarnSwitch")->isChecked()};
    }
};

} // namespace

class OptionsAndFlagsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Registers the services once in the main resolver container, before any test runs and before
    // any Screen is built.
    void initTestCase() { registerServices(Resolver::mainContainer()); }
    void init();
    void showsTheStoredSettings();
    void showsDefaultsWithoutIdentity();
    void steppersWrap();
    // Each data-driven slot runs once per row that its _data slot adds; the same pairing holds for
    // saveRule and meterFollowsTheScore.
    void fieldEdits_data();
    void fieldEdits();
    void switchesSetTheirBitsOnly();
    void cancelAndSaveShareTheirRow();
    void saveRule_data();
    void saveRule();
    void meterFollowsTheScore_data();
    void meterFollowsTheScore();
    void savesOptionsKeepingThePassword();
    void savesANewPassword();
    void wrongCurrentPasswordChangesNothing();
    void doubleTapSavesOnce();
    void weakOrUnrepeatedPasswordIsNeverSaved();
    void noIdentityNoMessage();
    void returnInAFieldSavesWhenSaveCould();
};

// Runs before each test, so every test starts from the same single stored identity; tests that
// need other data overwrite it with storeIdentities.
void OptionsAndFlagsTest::init() {
    QVERIFY(storeIdentities({identityWithPassword(password, 7, 9, 0x0014)}));
}

void OptionsAndFlagsTest::showsTheStoredSettings() {
    Screen screen;
    QCOMPARE(screen.field("hintLenghtTextfield")->text(), QStringLiteral("7"));
    QCOMPARE(screen.field("verifyTimeTextfield")->text(), QStringLiteral("9"));
    // Options 0x0014 show as sqrlOnly and mitmWarn on, hardLock and noCPSWarn off.
    QCOMPARE(screen.switches(), (QList<bool>{true, false, true, false}));
    QCOMPARE(screen.find<Stepper>("hintlengthStepper")->value(), 7.0);
    QCOMPARE(screen.find<Stepper>("verifyTimeStepper")->value(), 9.0);
    QCOMPARE(screen.controller->model()->options.rawValue(), 0x0014);
    QCOMPARE(screen.find<QLabel>("hardLockLabel")->text(), Texts::AskSitesToOnlyAcceptSQRLForRecovery());
    QCOMPARE(screen.find<Button>("saveButton")->title(ControlState::Normal), Texts::Save());
    // Nothing modified and no current password.
    QVERIFY(!screen.save()->isEnabled());
}

// With nothing stored, the screen falls back to hint length 4, verify time 5 and options 0x01F3,
// shown as sqrlOnly and hardLock off, mitmWarn and noCPSWarn on.
void OptionsAndFlagsTest::showsDefaultsWithoutIdentity() {
    QVERIFY(storeIdentities({}));
    Screen screen;
    QCOMPARE(screen.field("hintLenghtTextfield")->text(), QStringLiteral("4"));
    QCOMPARE(screen.field("verifyTimeTextfield")->text(), QStringLiteral("5"));
    QCOMPARE(screen.switches(), (QList<bool>{false, false, true, true}));
    QCOMPARE(screen.controller->model()->options.rawValue(), 0x01F3);
}

// Both steppers wrap inside 0 to 255: hint length goes from 255 up to 0, and verify time from 1
// down to 0 and then to 255; each step updates the field and the model and marks the model
// modified.
void OptionsAndFlagsTest::steppersWrap() {
    QVERIFY(storeIdentities({identityWithPassword(password, 255, 1)}));
    Screen screen;
    QTest::mouseClick(screen.find<Stepper>("hintlengthStepper")->findChild<QAbstractButton*>("increment"),
                      Qt::LeftButton);
    QCOMPARE(screen.field("hintLenghtTextfield")->text(), QStringLiteral("0"));
    QCOMPARE(screen.controller->model()->hintLength, 0);
    QVERIFY(screen.controller->model()->modified);
    auto* decrement = screen.find<Stepper>("verifyTimeStepper")->findChild<QAbstractButton*>("decrement");
    QTest::mouseClick(decrement, Qt::LeftButton);
    QCOMPARE(screen.field("verifyTimeTextfield")->text(), QStringLiteral("0"));
    QTest::mouseClick(decrement, Qt::LeftButton);
    QCOMPARE(screen.field("verifyTimeTextfield")->text(), QStringLiteral("255"));
    QCOMPARE(screen.controller->model()->passwordVerify, 255);
}

// Each row stores a hint length and types after it; the result is kept only if it is a plain
// number from 0 to 255, otherwise the field, model and stepper keep the stored value and nothing
// counts as modified.
void OptionsAndFlagsTest::fieldEdits_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("modified");
    // Typing appends to the stored value; "\b" is a backspace.
    QTest::newRow("third digit out of range") << 30 << "0"
                                              << "30" << false;
    // 25 followed by 6 makes 256, one past the range, so it is refused, while 255 in the next row
    // is accepted.
    QTest::newRow("256") << 25 << "6"
                         << "25" << false;
    QTest::newRow("255") << 25 << "5"
                         << "255" << true;
    // Typing 7 after a stored 0 shows "7" rather than "07".
    QTest::newRow("leading zero") << 0 << "7"
                                  << "7" << true;
    QTest::newRow("letters") << 7 << "x"
                             << "7" << false;
    // Deleting the only digit would leave the field empty, which is refused just like letters, a
    // sign or a space.
    QTest::newRow("emptied") << 7 << "\b"
                             << "7" << false;
    QTest::newRow("sign") << 7 << "-"
                          << "7" << false;
    QTest::newRow("blank") << 7 << " "
                           << "7" << false;
}

void OptionsAndFlagsTest::fieldEdits() {
    QFETCH(int, stored);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, modified);
    QVERIFY(storeIdentities({identityWithPassword(password, stored, 9)}));
    Screen screen;
    QLineEdit* field = screen.field("hintLenghtTextfield");
    field->setFocus();
    // end(false) puts the cursor after the stored digits without selecting them, so the typed text
    // is appended instead of replacing them.
    field->end(false);
    for (const QChar c : typed) {
        // A backspace is sent as a key with keyClick, because keyClicks only types text
        // characters.
        if (c == QLatin1Char('\b'))
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, QString(c));
    }
    QCOMPARE(field->text(), shown);
    // The model and the stepper follow the field, so all three must agree on the shown value.
    QCOMPARE(screen.controller->model()->hintLength, shown.toInt());
    QCOMPARE(screen.controller->model()->modified, modified);
    QCOMPARE(screen.find<Stepper>("hintlengthStepper")->value(), shown.toDouble());
}

void OptionsAndFlagsTest::switchesSetTheirBitsOnly() {
    // Options 0xA3F3 check that each switch flips only its own bit: hardLock sets 0x008 and
    // mitmWarn clears 0x010, while every other bit, including the high ones no switch shows, stays
    // as stored.
    QVERIFY(storeIdentities({identityWithPassword(password, 4, 5, 0xA3F3)}));
    Screen screen;
    QTest::mouseClick(screen.toggle("hardLockSwitch"), Qt::LeftButton);
    QTest::mouseClick(screen.toggle("mitmWarnSwitch"), Qt::LeftButton);
    QCOMPARE(screen.controller->model()->options.rawValue(), (0xA3F3 | 0x008) & ~0x010);
    QVERIFY(screen.controller->model()->hardlock && !screen.controller->model()->mitmWarn);
    QVERIFY(screen.controller->model()->modified);
    // A field edit renders the model again and keeps the toggled switches.
    screen.type("hintLenghtTextfield", QStringLiteral("1"));
    QCOMPARE(screen.switches(), (QList<bool>{false, true, false, true}));
    // Being modified is not enough for Save; any text in the current password field enables it.
    QVERIFY(!screen.save()->isEnabled());
    screen.type("oldPasswordTextField", QStringLiteral("x"));
    QVERIFY(screen.save()->isEnabled());
}

// Waits for the window to be exposed so the layout has given the buttons real geometry; Cancel
// must then sit left of Save on the same top line, with widths within one pixel of each other.
void OptionsAndFlagsTest::cancelAndSaveShareTheirRow() {
    Screen screen;
    QVERIFY(QTest::qWaitForWindowExposed(&screen.window));
    QWidget* cancel = screen.find<QWidget>("cancelButton");
    QWidget* save = screen.save();
    const QRect cancelFrame = testing::frameIn(*cancel, *screen.controller->view());
    const QRect saveFrame = testing::frameIn(*save, *screen.controller->view());
    QVERIFY(cancelFrame.right() < saveFrame.left());
    QVERIFY2(std::abs(cancelFrame.width() - saveFrame.width()) <= 1,
             qPrintable(QStringLiteral("%1 and %2").arg(cancelFrame.width()).arg(saveFrame.width())));
    QCOMPARE(cancelFrame.top(), saveFrame.top());
}

// With no new password, Save needs a current password and a modified model; once a new password is
// typed, it also needs strength of at least 0.8 and a repeat equal to it including case, and being
// modified no longer makes up for a weak or mismatched one.
void OptionsAndFlagsTest::saveRule_data() {
    QTest::addColumn<double>("strength");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("nothing") << 0.0 << ""
                             << ""
                             << "" << false << false;
    QTest::newRow("current only") << 0.0 << ""
                                  << ""
                                  << "pw" << false << false;
    QTest::newRow("modified without current") << 0.0 << ""
                                              << ""
                                              << "" << true << false;
    QTest::newRow("modified with current") << 0.0 << ""
                                           << ""
                                           << "pw" << true << true;
    // 0.8 is the lowest strength that passes: score 3 here and in the meter rows, while 0.6 (score
    // 2) fails even when modified.
    QTest::newRow("score 3 repeated") << 0.8 << "abc"
                                      << "abc"
                                      << "pw" << false << true;
    QTest::newRow("score 4 repeated") << 1.0 << "abc"
                                      << "abc"
                                      << "pw" << false << true;
    QTest::newRow("score 2 repeated") << 0.6 << "abc"
                                      << "abc"
                                      << "pw" << false << false;
    QTest::newRow("score 2, modified") << 0.6 << "abc"
                                       << "abc"
                                       << "pw" << true << false;
    QTest::newRow("mismatched repeat") << 1.0 << "abc"
                                       << "abd"
                                       << "pw" << false << false;
    QTest::newRow("mismatched, modified") << 1.0 << "abc"
                                          << "abd"
                                          << "pw" << true << false;
    QTest::newRow("repeat differs in case") << 1.0 << "abc"
                                            << "ABC"
                                            << "pw" << false << false;
    QTest::newRow("strong without current") << 1.0 << "abc"
                                            << "abc"
                                            << "" << true << false;
}

void OptionsAndFlagsTest::saveRule() {
    QFETCH(double, strength);
    QFETCH(QString, next);
    QFETCH(QString, repeat);
    QFETCH(QString, current);
    QFETCH(bool, modified);
    QFETCH(bool, allowed);
    QCOMPARE(OptionsAndFlagsViewController::saveAllowed(strength, next, repeat, current, modified), allowed);
}

// Progress is (score + 1) / 5, so score 0 gives 0.2 and score 4 gives 1.0; the tint is red for
// scores 0 and 1, orange for 2, yellow for 3 and green for 4, and Save needs score 3 or more.
void OptionsAndFlagsTest::meterFollowsTheScore_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QColor>("tint");
    QTest::addColumn<bool>("saveEnabled");
    QTest::newRow("score 0") << "password" << 0.2 << themeRedColor() << false;
    QTest::newRow("score 1") << "abcdef12" << 0.4 << themeRedColor() << false;
    QTest::newRow("score 2") << "Tr0ub4dour&3" << 0.6 << themeOrangeColor() << false;
    QTest::newRow("score 3") << "horse battery" << 0.8 << themeYellowColor() << true;
    QTest::newRow("score 4") << "purple monkey dish" << 1.0 << themeGreenColor() << true;
}

void OptionsAndFlagsTest::meterFollowsTheScore() {
    QFETCH(QString, typed);
    QFETCH(double, progress);
    QFETCH(QColor, tint);
    QFETCH(bool, saveEnabled);
    Screen screen;
    // The current password is typed and the repeat will match, so Save here depends only on the
    // score.
    screen.type("oldPasswordTextField", password);
    screen.type("repeatNewPasswordTextField", typed);
    // Save follows the very keystroke that completes the new password.
    screen.type("newPasswordTextField", typed);
    QCOMPARE(screen.controller->passwordStrengthProgress(), progress);
    QCOMPARE(screen.save()->isEnabled(), saveEnabled);
    auto* meter = screen.find<QProgressBar>("passwordStrengthMeter");
    // The tint is found in the meter's style sheet by the color's name.
    QVERIFY(meter->styleSheet().contains(tint.name()));
    // The bar counts in thousandths, so progress 0.6 becomes value 600; QTRY_COMPARE polls the
    // event loop until the value is reached.
    QTRY_COMPARE(meter->value(), int(progress * 1000 + 0.5));
    // Emptying the field empties the meter.
    screen.field("newPasswordTextField")->selectAll();
    QTest::keyClick(screen.field("newPasswordTextField"), Qt::Key_Backspace);
    // With the new password empty and the model not modified, Save is off again.
    QCOMPARE(screen.controller->passwordStrengthProgress(), 0.0);
    QVERIFY(!screen.save()->isEnabled());
}

// Toggling hardLock and saving with the right current password replaces the stored identity with
// one of a new uuid: options gain 0x008, hint length and verify time stay 7 and 9, the same
// password still opens it, the type 2 and type 3 records are unchanged, and the saved handler
// hears once of the new identity.
void OptionsAndFlagsTest::savesOptionsKeepingThePassword() {
    const S4Identity before = storedIdentities().front();
    Screen screen;
    std::vector<S4Identity> told;
    screen.controller->setSavedHandler([&](const S4Identity& identity) { told.push_back(identity); });
    QTest::mouseClick(screen.toggle("hardLockSwitch"), Qt::LeftButton);
    screen.type("oldPasswordTextField", password);
    QVERIFY(screen.save()->isEnabled());
    QTest::mouseClick(screen.save(), Qt::LeftButton);
    QTRY_COMPARE(toastTexts(*screen.controller), QStringList{Texts::SaveComplete()});

    const std::vector<S4Identity> after = storedIdentities();
    // A size of one shows the save replaced the old identity rather than adding one beside it.
    QCOMPARE(after.size(), std::size_t(1));
    QVERIFY(after.front().uuid != before.uuid);
    QCOMPARE(after.front().type1Record->optionFlags, 0x0014 | 0x008);
    QCOMPARE(after.front().type1Record->hintLength, 7);
    QCOMPARE(after.front().type1Record->passwordVerifyTime, 9);
    QVERIFY(opens(after.front(), password));
    QCOMPARE(after.front().type2Record, before.type2Record);
    QCOMPARE(after.front().type3Record, before.type3Record);
    QCOMPARE(told.size(), std::size_t(1));
    QCOMPARE(told.front().uuid, after.front().uuid);
    // The fields are emptied; Save stays enabled, and a second tap has no current password.
    QCOMPARE(screen.field("oldPasswordTextField")->text(), QString());
    QVERIFY(screen.save()->isEnabled());
    QTest::mouseClick(screen.save(), Qt::LeftButton);
    QTRY_COMPARE(toastTexts(*screen.controller).size(), 2);
    QCOMPARE(toastTexts(*screen.controller).last(), Texts::SaveFailed());
    // The failed second save leaves the identity from the first save in place.
    QCOMPARE(storedIdentities().front().uuid, after.front().uuid);
}

// With nothing modified, a strong repeated password alone allows Save; afterwards only the new
// password opens the identity, the stored options and hint length are unchanged, and all three
// password fields are emptied.
void OptionsAndFlagsTest::savesANewPassword() {
    Screen screen;
    screen.type("oldPasswordTextField", password);
    screen.type("newPasswordTextField", strongPassword);
    screen.type("repeatNewPasswordTextField", strongPassword);
    QVERIFY(screen.save()->isEnabled());
    QTest::mouseClick(screen.save(), Qt::LeftButton);
    QTRY_COMPARE(toastTexts(*screen.controller), QStringList{Texts::SaveComplete()});
    const S4Identity stored = storedIdentities().front();
    QVERIFY(opens(stored, strongPassword));
    QVERIFY(!opens(stored, password));
    // Nothing was modified, so the stored settings stay.
    QCOMPARE(stored.type1Record->optionFlags, 0x0014);
    QCOMPARE(stored.type1Record->hintLength, 7);
    for (const char* name : {"oldPasswordTextField", "newPasswordTextField", "repeatNewPasswordTextField"})
        QCOMPARE(screen.field(name)->text(), QString());
}

// A wrong current password ends in one SaveFailed toast; storage keeps the same identity, and the
// typed text and the enabled Save stay, so the user can correct it and retry.
void OptionsAndFlagsTest::wrongCurrentPasswordChangesNothing() {
    const std::vector<S4Identity> before = storedIdentities();
    Screen screen;
    QTest::mouseClick(screen.toggle("sqrlOnlySwitch"), Qt::LeftButton);
    screen.type("oldPasswordTextField", QStringLiteral("not the password"));
    QTest::mouseClick(screen.save(), Qt::LeftButton);
    QTRY_COMPARE(toastTexts(*screen.controller), QStringList{Texts::SaveFailed()});
    QCOMPARE(storedIdentities().size(), before.size());
    QCOMPARE(storedIdentities().front().uuid, before.front().uuid);
    QCOMPARE(screen.field("oldPasswordTextField")->text(), QStringLiteral("not the password"));
    QVERIFY(screen.save()->isEnabled());
}

// isSaving turns true within the first click and Save is disabled until it ends, so the second
// click is ignored and only one toast and one stored identity result.
void OptionsAndFlagsTest::doubleTapSavesOnce() {
    Screen screen;
    QTest::mouseClick(screen.toggle("sqrlOnlySwitch"), Qt::LeftButton);
    screen.type("oldPasswordTextField", password);
    QTest::mouseClick(screen.save(), Qt::LeftButton);
    QVERIFY(screen.controller->isSaving());
    QVERIFY(!screen.save()->isEnabled());
    QTest::mouseClick(screen.save(), Qt::LeftButton);
    QTRY_VERIFY(!screen.controller->isSaving());
    QCOMPARE(toastTexts(*screen.controller), QStringList{Texts::SaveComplete()});
    // A second change made from the same old identity would have stood beside the first.
    QCOMPARE(storedIdentities().size(), std::size_t(1));
}

// A modified model with the current password allows Save until a new password is typed: "password"
// scores too low, and after the new field is refilled with strongPassword the repeat still holds
// "password", so the mismatch keeps Save off.
void OptionsAndFlagsTest::weakOrUnrepeatedPasswordIsNeverSaved() {
    Screen screen;
    QTest::mouseClick(screen.toggle("sqrlOnlySwitch"), Qt::LeftButton);
    screen.type("oldPasswordTextField", password);
    QVERIFY(screen.save()->isEnabled());
    screen.type("newPasswordTextField", QStringLiteral("password"));
    screen.type("repeatNewPasswordTextField", QStringLiteral("password"));
    QVERIFY(!screen.save()->isEnabled());
    screen.field("newPasswordTextField")->clear();
    screen.type("newPasswordTextField", strongPassword);
    QVERIFY(!screen.save()->isEnabled());
}

// Storage is emptied after the screen has loaded its identity, so the save finds nothing to
// change: it ends with no toast and creates no identity.
void OptionsAndFlagsTest::noIdentityNoMessage() {
    Screen screen;
    QVERIFY(storeIdentities({}));
    QTest::mouseClick(screen.toggle("sqrlOnlySwitch"), Qt::LeftButton);
    screen.type("oldPasswordTextField", password);
    QTest::mouseClick(screen.save(), Qt::LeftButton);
    QTRY_VERIFY(!screen.controller->isSaving());
    QCOMPARE(toastTexts(*screen.controller), QStringList());
    QVERIFY(storedIdentities().empty());
}

// Return in a field saves only when Save is enabled: with just a current password nothing is
// modified, so Return starts no save, and processing pending events shows that no toast arrives
// later.
void OptionsAndFlagsTest::returnInAFieldSavesWhenSaveCould() {
    Screen screen;
    screen.type("oldPasswordTextField", password);
    QVERIFY(!screen.save()->isEnabled());
    QTest::keyClick(screen.field("oldPasswordTextField"), Qt::Key_Return);
    QVERIFY(!screen.controller->isSaving());
    QCoreApplication::processEvents();
    QVERIFY(toastTexts(*screen.controller).isEmpty());

    QLineEdit* hint = screen.field("hintLenghtTextfield");
    // Ctrl+A selects the stored 7, so the typed 6 replaces it instead of being appended.
    QTest::keyClick(hint, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(hint, QStringLiteral("6"));
    QVERIFY(screen.save()->isEnabled());
    QTest::keyClick(hint, Qt::Key_Return);
    // Return now starts the save at once, and the stored identity ends with hint length 6.
    QVERIFY(screen.controller->isSaving());
    QTRY_COMPARE(toastTexts(*screen.controller), QStringList{Texts::SaveComplete()});
    QCOMPARE(storedIdentities().front().type1Record->hintLength, 6);
}

// QTEST_MAIN builds the application and runs each private slot as a test, with init before each;
// the moc include supplies the Q_OBJECT code for a class declared in this .cpp file.
QTEST_MAIN(OptionsAndFlagsTest)
#include "OptionsAndFlagsTest.moc"
