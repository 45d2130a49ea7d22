#include "widgets/Switch.h"
#include "support/Legibility.h"
#include "uikit/ViewStyle.h"
#include "widgets/Theme.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

using namespace signet;
using signet::testing::contrastRatio;

namespace {

// A window of the given colour holding one switch, shown.
struct Shown {
    explicit Shown(const QColor& background) {
        setBackgroundColor(window, background);
        auto* layout = new QHBoxLayout(&window);
        toggle = new Switch;
        toggle->setAccessibleName(QStringLiteral("MITM Protection"));
        layout->addWidget(toggle);
        window.resize(200, 80);
        window.show();
    }
    QImage drawn() const { return toggle->grab().toImage(); }
    QColor knobSide(bool right) const {
        const QImage image = drawn();
        const int y = image.height() / 2;
        return image.pixelColor(right ? image.width() - 14 : 13, y);
    }

    QWidget window;
    Switch* toggle = nullptr;
};

} // namespace

class SwitchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clickSpaceAndReturnFlipItAsAButton() {
        Shown shown(themePrimaryColor());
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        Switch& toggle = *shown.toggle;
        QVERIFY(toggle.isCheckable());
        QVERIFY(!toggle.isChecked());
        QSignalSpy clicked(&toggle, &QAbstractButton::clicked);
        QSignalSpy toggled(&toggle, &QAbstractButton::toggled);

        QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.rect().center());
        QVERIFY(toggle.isChecked());
        toggle.setFocus(Qt::TabFocusReason);
        QVERIFY(toggle.hasFocus());
        QTest::keyClick(&toggle, Qt::Key_Space);
        QVERIFY(!toggle.isChecked());
        QTest::keyClick(&toggle, Qt::Key_Return);
        QVERIFY(toggle.isChecked());
        QTest::keyClick(&toggle, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!toggle.isChecked());
        QCOMPARE(clicked.size(), 4);
        QCOMPARE(toggled.size(), 4);

        // Set by the program, it changes without a click, as a screen's rendering needs.
        toggle.setChecked(true);
        QCOMPARE(clicked.size(), 4);
        QCOMPARE(toggled.size(), 5);

        toggle.setEnabled(false);
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.rect().center());
        QVERIFY(toggle.isChecked());
    }

    void takesFocusFromTheKeyboard() {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* before = new Switch;
        auto* after = new Switch;
        layout->addWidget(before);
        layout->addWidget(after);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(after->hasFocus());
    }

    // The focus shows as a ring around the track that stands out from the background, with a gap
    // between it and the track's edge.
    void showsItsFocus_data() {
        QTest::addColumn<QColor>("background");
        QTest::newRow("the application's blue") << themePrimaryColor();
        QTest::newRow("white") << QColor(Qt::white);
    }
    void showsItsFocus() {
        QFETCH(QColor, background);
        Shown shown(background);
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        const int x = shown.toggle->width() / 2;
        // The ring's line, 3 points outside the track, and the gap inside it.
        const int ringY = (shown.toggle->height() - 28) / 2 - 3;
        // The window gave its only control the focus as it opened.
        shown.toggle->clearFocus();
        QCOMPARE(shown.drawn().pixelColor(x, ringY).rgb(), background.rgb());
        shown.toggle->setFocus(Qt::TabFocusReason);
        const QImage focused = shown.drawn();
        QVERIFY2(contrastRatio(focused.pixelColor(x, ringY), background) >= 3,
                 qPrintable(focused.pixelColor(x, ringY).name()));
        QCOMPARE(focused.pixelColor(x, ringY + 2).rgb(), background.rgb());
    }

    void isLargeEnoughToHit() {
        Switch toggle;
        QVERIFY(toggle.sizeHint().width() >= 44);
        QVERIFY(toggle.sizeHint().height() >= 28);
        QCOMPARE(toggle.minimumSizeHint(), toggle.sizeHint());
    }

    void assistiveToolsReadItsNameAndState() {
        Shown shown(themePrimaryColor());
        QAccessibleInterface* readout = QAccessible::queryAccessibleInterface(shown.toggle);
        QVERIFY(readout);
        QCOMPARE(readout->text(QAccessible::Name), QStringLiteral("MITM Protection"));
        QVERIFY(readout->state().checkable);
        QVERIFY(!readout->state().checked);
        shown.toggle->setChecked(true);
        QVERIFY(readout->state().checked);
        QVERIFY(readout->state().focusable);
    }

    // The knob sits left when off and right when on, and the drawing stands out from the
    // background behind it: light on the application's blue or on black, dark on white.
    void drawsItsStateReadably_data() {
        QTest::addColumn<QColor>("background");
        QTest::newRow("the application's blue") << themePrimaryColor();
        QTest::newRow("black") << QColor(Qt::black);
        QTest::newRow("white") << QColor(Qt::white);
    }
    void drawsItsStateReadably() {
        QFETCH(QColor, background);
        Shown shown(background);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        const QColor offKnob = shown.knobSide(false);
        QVERIFY2(contrastRatio(offKnob, background) >= 3, qPrintable(offKnob.name()));
        const QColor offRight = shown.knobSide(true);
        QVERIFY(contrastRatio(offRight, offKnob) >= 3);

        shown.toggle->setChecked(true);
        const QColor onKnob = shown.knobSide(true);
        QCOMPARE(onKnob, QColor(Qt::white));
        QCOMPARE(shown.knobSide(false), shown.toggle->onTintColor());
        // The track's edge outlines it on any background.
        const QImage image = shown.drawn();
        const QColor edge = image.pixelColor(image.width() / 2, (image.height() - 28) / 2 + 1);
        QVERIFY2(contrastRatio(edge, background) >= 3, qPrintable(edge.name()));
    }
};

QTEST_MAIN(SwitchTest)
#include "SwitchTest.moc"
