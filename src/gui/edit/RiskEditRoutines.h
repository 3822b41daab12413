#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class QColor;
class QLabel;
class QLineEdit;
class QWidget;

namespace qrv {

class AppContext;
class Risk;

// A number typed by the user, as the locale reads it (or, failing that, the C locale): "1,5" is
// 1.5 in a German locale and "1,000" is 1000 in an English one. Nothing for any other text and
// for infinities and NaN, which no amount or weight can hold.
std::optional<double> NumericValue(const QString& text);
// An amount of money as the value boxes show it: the program's plain decimal form (at most 15
// significant digits, no trailing zeros, no thousands separators) with the locale's decimal point.
QString MoneyText(double value);

// A caption in a colour of the design (a red warning, a blue note), made readable on the desktop's
// palette.
void SetTextColour(QLabel* label, const QColor& colour);
// Background of a value box: button face when locked, window background otherwise.
void ShowLockedColour(QLineEdit* box, bool locked);
// "£1250.5 Left To Spend", "Exactly on budget", or "Over budget by £50" in red.
void ShowAmountLeft(double amount, QLabel* label, const QString& currencySymbol);
// "Due Date:", "Invalid Date:" in red or "Date has passed:" in blue for a typed due date.
// The box (named "Due Date" by its window, whatever the label says) tells a screen reader "Date
// has passed" in its description while the label does.
void ShowDueDateState(const QString& text, QLabel* label, QWidget* box, QDate today);

// Eliminates (value "False") or reinstates (value "True") the risk after asking for the notes to
// append. `window` holds the option buttons optIs100PerCentRisk(1)/(2) and the box txtNotes;
// `changed`, when given, shows the changed risk at once (the main window's tree and panel).
// True when the risk was changed.
bool EliminateOrReinstateRisk(AppContext& app, Risk& risk, const QString& value, QWidget& window,
                              const std::function<void(Risk&)>& changed = {});

} // namespace qrv
