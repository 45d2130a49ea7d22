/*
 * Defines the application's fonts, colours and style records as function-local statics, and
 * applies styles to buttons, labels, text fields and navigation bars. Fonts and colours come
 * first, and the style getters are built from them on their own first call. Each applyStyle
 * overload maps a style's fields onto the widget's setters or palette.
 */
#include "widgets/Theme.h"

#include "uikit/Button.h"
#include "uikit/NavigationBar.h"
#include "uikit/SystemColor.h"
#include "widgets/FocusRing.h"

#include <QLabel>
#include <QLineEdit>

namespace signet {

namespace {

// Uses setPixelSize, so the sizes passed below are in pixels, not points.
QFont makeFont(const QString& family, QFont::StyleHint hint, QFont::Weight weight, int size) {
    QFont font(family);
    // The named fonts are not installed everywhere; the hint picks the fallback.
    font.setStyleHint(hint);
    font.setWeight(weight);
    font.setPixelSize(size);
    // With the TypeWriter hint, font matching is also asked to prefer a fixed-pitch face.
    if (hint == QFont::TypeWriter)
        font.setFixedPitch(true);
    return font;
}

// One pixel of the colour, used as a per-state button background that the button stretches.
QImage filledPixel(const QColor& color) {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// A per-channel linear mix, share parts front to 1 - share parts back. Both alphas are ignored, so
// the result is opaque: share 0.8 of white over (0.29, 0.49, 0.76) gives (0.858, 0.898, 0.952).
QColor blend(const QColor& front, const QColor& back, double share) {
    const auto mix = [share](double a, double b) {
        return share * a + (1 - share) * b;
    };
    return QColor::fromRgbF(static_cast<float>(mix(front.redF(), back.redF())),
                            static_cast<float>(mix(front.greenF(), back.greenF())),
                            static_cast<float>(mix(front.blueF(), back.blueF())));
}

} // namespace

const QFont& themeFont() {
    static const QFont font = makeFont(QStringLiteral("Avenir Next"), QFont::SansSerif, QFont::Medium, 20);
    return font;
}

const QFont& themeMonospacedFont() {
    static const QFont font = makeFont(QStringLiteral("Courier New"), QFont::TypeWriter, QFont::Normal, 20);
    return font;
}

const QColor& themePrimaryColor() {
    static const QColor color = QColor::fromRgbF(0, 0.49f, 0.73f);
    return color;
}

const QColor& themeControlColor() {
    static const QColor color = QColor::fromRgbF(0.29f, 0.49f, 0.76f);
    return color;
}

const QColor& themeAccentColor() {
    static const QColor color = QColor::fromRgbF(0.94f, 0.30f, 0.36f);
    return color;
}

const QColor& themeTextColor() {
    static const QColor color = SystemColor::white();
    return color;
}

const QColor& themeDisabledColor() {
    static const QColor color = SystemColor::gray();
    return color;
}

const QColor& themeRedColor() {
    static const QColor color = SystemColor::red();
    return color;
}

const QColor& themeOrangeColor() {
    static const QColor color = SystemColor::orange();
    return color;
}

const QColor& themeYellowColor() {
    static const QColor color = SystemColor::yellow();
    return color;
}

const QColor& themeGreenColor() {
    static const QColor color = SystemColor::green();
    return color;
}

const QColor& themeBackgroundColor() {
    // The same value as the primary colour, read when this is first called.
    static const QColor color = themePrimaryColor();
    return color;
}

const LabelStyle& labelStyle() {
    static const LabelStyle style{themeFont(), themeTextColor()};
    return style;
}

const ButtonStyle& buttonStyle() {
    // All three states use the same text and control colours, so the title colours and background
    // images match in every state.
    static const ButtonStyle style{themeFont(),
                                   EdgeInsets{12, 16, 12, 16},
                                   {themeTextColor(), themeControlColor()},
                                   {themeTextColor(), themeControlColor()},
                                   {themeTextColor(), themeControlColor()}};
    return style;
}

const NavigationBarStyle& navigationBarStyle() {
    static const NavigationBarStyle style{themeFont(), false, themeTextColor(), themePrimaryColor(),
                                          QImage()};
    return style;
}

const TextFieldStyle& textFieldStyle() {
    // All three states hold the same pair of colours.
    static const TextFieldStyle style{themeFont(),
                                      {themeTextColor(), themeControlColor()},
                                      {themeTextColor(), themeControlColor()},
                                      {themeTextColor(), themeControlColor()}};
    return style;
}

void applyStyle(Button& button, const ButtonStyle& style) {
    button.setBackgroundColor(QColor());
    button.setTitleFont(style.font);
    button.setContentEdgeInsets(style.contentInsets);
    button.setTitleColor(style.normal.textColor, ControlState::Normal);
    button.setTitleColor(style.highlighted.textColor, ControlState::Highlighted);
    button.setTitleColor(style.disabled.textColor, ControlState::Disabled);
    // Each state gets its own one-pixel image, even when the colours are equal.
    button.setBackgroundImage(filledPixel(style.normal.backgroundColor), ControlState::Normal);
    button.setBackgroundImage(filledPixel(style.highlighted.backgroundColor), ControlState::Highlighted);
    button.setBackgroundImage(filledPixel(style.disabled.backgroundColor), ControlState::Disabled);
}

void applyStyle(QLabel& label, const LabelStyle& style) {
    label.setFont(style.font);
    QPalette palette = label.palette();
    // WindowText is the role a QLabel draws its text in.
    palette.setColor(QPalette::WindowText, style.textColor);
    label.setPalette(palette);
}

void applyStyle(QLineEdit& field, const TextFieldStyle& style) {
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, style.normal.backgroundColor);
    // Base is applied first on its own. The same palette object then gains the text and
    // placeholder roles and is applied again below, so Base stays set.
    field.setPalette(palette);
    field.setFont(style.font);
    palette.setColor(QPalette::Text, style.normal.textColor);
    // The platform's grey placeholder is unreadable on the control colour; a shade of the text
    // colour stays readable and still reads as a hint rather than as typed text.
    palette.setColor(QPalette::PlaceholderText,
                     blend(style.normal.textColor, style.normal.backgroundColor, 0.8));
    field.setPalette(palette);
    FocusRing::attach(field);
}

void applyStyle(NavigationBar& bar, const NavigationBarStyle& style) {
    bar.setBarTintColor(style.barTintColor);
    bar.setTintColor(style.tintColor);
    bar.setTranslucent(style.isTranslucent);
    bar.setShadowImage(style.shadowImage);
}

} // namespace signet
