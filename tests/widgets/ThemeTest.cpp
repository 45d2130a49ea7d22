/*
 * Checks the theme's shared values and the styles applied from them. Each getter returns the same
 * object on every call, and the colours match fixed components. The fonts have the stated pixel
 * sizes and width behaviour, and the style records feed buttons, navigation bars, labels and text
 * fields. The rendering tests grab widgets after applyStyle and compare pixels, so they rely on
 * the style replacing earlier settings such as a button's background colour.
 * textFieldShowsItsFocus waits for an active window before moving focus between two styled fields.
 */
#include "widgets/Theme.h"
#include "support/Legibility.h"
#include "uikit/Button.h"
#include "uikit/NavigationBar.h"
#include "uikit/NavigationController.h"
#include "uikit/ViewStyle.h"

#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace signet;

// Registers the getter type so it can serve as a test column.
Q_DECLARE_METATYPE(std::function<const QColor&()>)

class ThemeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textFieldShowsItsFocus();
    // Equal addresses show each value is made once and the same object is returned on every call.
    void valuesAreMadeOnceAndShared() {
        QCOMPARE(&themeFont(), &themeFont());
        QCOMPARE(&themeMonospacedFont(), &themeMonospacedFont());
        QCOMPARE(&themePrimaryColor(), &themePrimaryColor());
        QCOMPARE(&buttonStyle(), &buttonStyle());
        QCOMPARE(&navigationBarStyle(), &navigationBarStyle());
    }

    void colours_data() {
        QTest::addColumn<std::function<const QColor&()>>("constant");
        QTest::addColumn<QColor>("expected");
        // Float components are turned into 8-bit channels, and the comparison uses those channels.
        QTest::newRow("primary") << std::function<const QColor&()>(themePrimaryColor)
                                 << QColor::fromRgbF(0, 0.49f, 0.73f);
        QTest::newRow("control") << std::function<const QColor&()>(themeControlColor)
                                 << QColor::fromRgbF(0.29f, 0.49f, 0.76f);
        QTest::newRow("accent") << std::function<const QColor&()>(themeAccentColor)
                                << QColor::fromRgbF(0.94f, 0.30f, 0.36f);
        QTest::newRow("text") << std::function<const QColor&()>(themeTextColor) << QColor(255, 255, 255);
        QTest::newRow("disabled") << std::function<const QColor&()>(themeDisabledColor)
                                  << QColor(142, 142, 147);
        QTest::newRow("red") << std::function<const QColor&()>(themeRedColor) << QColor(255, 59, 48);
        QTest::newRow("orange") << std::function<const QColor&()>(themeOrangeColor) << QColor(255, 149, 0);
        QTest::newRow("yellow") << std::function<const QColor&()>(themeYellowColor) << QColor(255, 204, 0);
        QTest::newRow("green") << std::function<const QColor&()>(themeGreenColor) << QColor(52, 199, 89);
        // The background colour has the same components as the primary colour.
        QTest::newRow("background") << std::function<const QColor&()>(themeBackgroundColor)
                                    << QColor::fromRgbF(0, 0.49f, 0.73f);
    }
    void colours() {
        QFETCH(std::function<const QColor&()>, constant);
        QFETCH(QColor, expected);
        // Comparing rgba checks the 8-bit channels, not how the floats were stored.
        QCOMPARE(constant().rgba(), expected.rgba());
        // The getter returns the same object on every call.
        QCOMPARE(&constant(), &constant());
    }

    void fontsFallBackByKindAtPixelSizes() {
        QCOMPARE(themeFont().pixelSize(), 20);
        QCOMPARE(themeMonospacedFont().pixelSize(), 20);
        QCOMPARE(themeFont().weight(), QFont::Medium);
        // Whatever family is installed, the monospaced font draws fixed-width.
        const QFontMetrics mono(themeMonospacedFont());
        // Narrow and wide letters having equal advances shows the font is fixed-width.
        QCOMPARE(mono.horizontalAdvance(QStringLiteral("iiii")),
                 mono.horizontalAdvance(QStringLiteral("WWWW")));
        const QFontMetrics sans(themeFont());
        // The proportional font gives wide letters more room than narrow ones.
        QVERIFY(sans.horizontalAdvance(QStringLiteral("iiii")) <
                sans.horizontalAdvance(QStringLiteral("WWWW")));
    }

    void styleRecords() {
        const ButtonStyle& button = buttonStyle();
        QCOMPARE(button.contentInsets, (EdgeInsets{12, 16, 12, 16}));
        // All three states carry the same colours, which is what makes an enabled and a disabled
        // button look alike.
        for (const StateColors* state : {&button.normal, &button.highlighted, &button.disabled}) {
            QCOMPARE(state->textColor, themeTextColor());
            QCOMPARE(state->backgroundColor, themeControlColor());
        }
        QCOMPARE(labelStyle().textColor, themeTextColor());
        QCOMPARE(labelStyle().font, themeFont());
        QVERIFY(!navigationBarStyle().isTranslucent);
        QCOMPARE(navigationBarStyle().barTintColor, themePrimaryColor());
        QCOMPARE(navigationBarStyle().tintColor, themeTextColor());
        QVERIFY(navigationBarStyle().shadowImage.isNull());
        QCOMPARE(textFieldStyle().normal.backgroundColor, themeControlColor());
    }

    void styledButtonLooksTheSameEnabledAndDisabled() {
        Button button;
        // A red background set before styling checks that applyStyle clears it.
        button.setBackgroundColor(Qt::red);
        button.setTitle(QStringLiteral("Next"));
        applyStyle(button, buttonStyle());
        // An invalid colour means the plain background was cleared, so the background image shows.
        QVERIFY(!button.backgroundColor().isValid());
        QCOMPARE(button.title(ControlState::Normal), QStringLiteral("Next"));
        QCOMPARE(button.titleFont(), themeFont());
        QCOMPARE(button.contentEdgeInsets(), buttonStyle().contentInsets);
        for (ControlState state : {ControlState::Normal, ControlState::Highlighted, ControlState::Disabled}) {
            QCOMPARE(button.titleColor(state), themeTextColor());
            const QImage image = button.backgroundImage(state);
            // A 1 x 1 image of the control colour, stretched over the button.
            QCOMPARE(image.size(), QSize(1, 1));
            QCOMPARE(QColor(image.pixel(0, 0)).rgb(), themeControlColor().rgb());
        }
        button.resize(200, 60);
        const QImage enabled = button.grab().toImage();
        // The 1 x 1 image covers the whole button.
        QCOMPARE(QColor(enabled.pixel(2, 2)).rgb(), themeControlColor().rgb());
        // A pixel near the opposite corner, to show the stretch reaches the edges.
        QCOMPARE(QColor(enabled.pixel(197, 57)).rgb(), themeControlColor().rgb());
        button.setEnabled(false);
        // The disabled drawing must match the enabled one pixel for pixel.
        QCOMPARE(button.grab().toImage(), enabled);
    }

    void styledNavigationBarHasNoHairlineAndKeepsItsTitleFont() {
        NavigationController navigation(std::make_unique<ViewController>());
        NavigationBar& bar = navigation.navigationBar();
        navigation.topViewController()->setTitle(QStringLiteral("Title"));
        bar.resize(300, NavigationBar::barHeight);
        const QImage before = bar.grab().toImage();
        // Before styling, the bottom row differs from a row near the top; that bottom row is the
        // hairline.
        QVERIFY(QColor(before.pixel(150, NavigationBar::barHeight - 1)) != QColor(before.pixel(150, 2)));

        // The title font is read before styling so the check after it can show the style left it
        // alone.
        const QFont titleFont = bar.findChild<QLabel*>(QStringLiteral("navigationBarTitle"))->font();
        applyStyle(bar, navigationBarStyle());
        QCOMPARE(bar.barTintColor(), themePrimaryColor());
        QCOMPARE(bar.tintColor(), themeTextColor());
        QVERIFY(!bar.isTranslucent());
        const QImage after = bar.grab().toImage();
        // After styling, the bottom row is the bar's tint, so no hairline is drawn.
        QCOMPARE(QColor(after.pixel(150, NavigationBar::barHeight - 1)).rgb(), themePrimaryColor().rgb());
        QCOMPARE(QColor(after.pixel(5, 5)).rgb(), themePrimaryColor().rgb());
        QCOMPARE(bar.findChild<QLabel*>(QStringLiteral("navigationBarTitle"))->font(), titleFont);
    }

    void labelAndTextField() {
        QLabel label;
        applyStyle(label, labelStyle());
        QCOMPARE(label.font(), themeFont());
        QCOMPARE(label.palette().color(QPalette::WindowText), themeTextColor());
        QLineEdit field;
        applyStyle(field, textFieldStyle());
        QCOMPARE(field.font(), themeFont());
        QCOMPARE(field.palette().color(QPalette::Base), themeControlColor());
        QCOMPARE(field.palette().color(QPalette::Text), themeTextColor());
    }

    // An empty field's placeholder names what to type, so it must stand out from the field.
    void placeholderIsReadable() {
        QLineEdit field;
        applyStyle(field, textFieldStyle());
        // NoFocus keeps a focus ring out of the pixels the contrast is measured on.
        field.setFocusPolicy(Qt::NoFocus);
        // Without its frame, only the placeholder stands out from the fill.
        field.setFrame(false);
        field.setPlaceholderText(QStringLiteral("Enter Password"));
        field.resize(300, 40);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        // Contrast is measured between the pixels drawn for the placeholder and the field's fill.
        const double contrast = testing::drawnContrast(field);
        QVERIFY2(contrast >= 3, qPrintable(QString::number(contrast)));
    }
};

// A themed field shows the keyboard focus as a ring along its edge, in the ink that the background
// behind it carries, and only while it has the focus.
void ThemeTest::textFieldShowsItsFocus() {
    QWidget window;
    // On the primary colour, the ring is expected in white.
    setBackgroundColor(window, themePrimaryColor());
    auto* layout = new QVBoxLayout(&window);
    // Margins and spacing of 20 keep the two fields apart and away from the window's edges.
    layout->setContentsMargins(20, 20, 20, 20);
    auto* field = new QLineEdit;
    auto* other = new QLineEdit;
    // Both fields are styled, so focus can move from one themed field to the other.
    for (QLineEdit* each : {field, other}) {
        applyStyle(*each, textFieldStyle());
        layout->addWidget(each);
    }
    layout->setSpacing(20);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const auto edge = [&] {
        // The middle pixel of the field's top row, where the ring runs along the edge.
        return field->grab().toImage().pixelColor(field->width() / 2, 0).rgb();
    };
    other->setFocus(Qt::TabFocusReason);
    // While the other field has the focus, this field's edge is not white.
    QVERIFY(edge() != QColor(Qt::white).rgb());
    field->setFocus(Qt::TabFocusReason);
    QCOMPARE(edge(), QColor(Qt::white).rgb());
    other->setFocus(Qt::TabFocusReason);
    QVERIFY(edge() != QColor(Qt::white).rgb());
    // A click reaches the field through the ring.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(10, field->height() / 2));
    QVERIFY(field->hasFocus());
}

QTEST_MAIN(ThemeTest)
#include "ThemeTest.moc"
