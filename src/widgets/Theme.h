#pragma once

#include "widgets/ButtonStyle.h"
#include "widgets/LabelStyle.h"
#include "widgets/NavigationBarStyle.h"
#include "widgets/TextFieldStyle.h"

#include <QColor>
#include <QFont>

class QLabel;
class QLineEdit;

namespace signet {

class Button;
class NavigationBar;

// The application's look. Each value is made once, on first read from any thread, and every
// later read returns the same object.
const QFont& themeFont();
const QFont& themeMonospacedFont();

const QColor& themePrimaryColor();
const QColor& themeControlColor();
const QColor& themeAccentColor();
const QColor& themeTextColor();
const QColor& themeDisabledColor();
const QColor& themeRedColor();
const QColor& themeOrangeColor();
const QColor& themeYellowColor();
const QColor& themeGreenColor();
const QColor& themeBackgroundColor();

const LabelStyle& labelStyle();
const ButtonStyle& buttonStyle();
const NavigationBarStyle& navigationBarStyle();
const TextFieldStyle& textFieldStyle();

// The button's background comes from one 1 x 1 image per state, stretched over the button; its
// background colour is cleared. The title is left alone.
void applyStyle(Button& button, const ButtonStyle& style);
void applyStyle(QLabel& label, const LabelStyle& style);
// Only the normal state's colours apply to a text field; it shows the keyboard focus with a ring.
void applyStyle(QLineEdit& field, const TextFieldStyle& style);
// The style's font is not applied: the bar's title keeps the platform's font.
void applyStyle(NavigationBar& bar, const NavigationBarStyle& style);

} // namespace signet
