/*
 * Helpers the risk editors share: reading typed numbers, showing money in the locale's form,
 * colouring captions and value boxes, and eliminating or reinstating a risk. Captions take their
 * colours from the application palette through SetTextColour.
 */
#include "RiskEditRoutines.h"

#include "state/AppContext.h"
#include "util/NotesText.h"
#include "util/NumberText.h"
#include "util/TextRoutines.h"
#include "util/UserPrompts.h"
#include "util/Colours.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

#include <cmath>

namespace qrv {

std::optional<double> NumericValue(const QString& text)
{
    // The system locale is tried first, so where both locales could read the text, its reading
    // wins.
    bool ok = false;
    double value = QLocale::system().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    // The C locale can also accept texts such as "inf" or "nan"; isfinite turns those away.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString MoneyText(double value)
{
    // The plain form's '.' and, for a negative value, its first character (the sign) become the
    // locale's own, so -3.5 shows as "-3,5" in a German locale.
    QString text = NumberToText(value);
    const QLocale locale = QLocale::system();
    text.replace(u'.', locale.decimalPoint());
    if (value < 0)
        text.replace(0, 1, locale.negativeSign());
    return text;
}

void ShowLockedColour(QLineEdit* box, bool locked)
{
    // The colour comes from the application palette rather than the box's own, so a box that was
    // locked gets the standard base back when unlocked.
    const QPalette standard = QApplication::palette(box);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, locked ? standard.color(QPalette::Button) : standard.color(QPalette::Base));
    box->setPalette(palette);
}

void SetTextColour(QLabel* label, const QColor& colour)
{
    const QPalette desktop = QApplication::palette(label);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     ReadableOn(colour, desktop.color(QPalette::Window), desktop.color(QPalette::WindowText)));
    label->setPalette(palette);
}

void ShowAmountLeft(double amount, QLabel* label, const QString& currencySymbol)
{
    // Exactly zero shows "Exactly on budget"; -50 shows "Over budget by " with MoneyText(50).
    if (amount > 0) {
        SetTextColour(label, Qt::black);
        label->setText(currencySymbol + MoneyText(amount) + QStringLiteral(" Left To Spend"));
    } else if (amount < 0) {
        SetTextColour(label, Qt::red);
        label->setText(QStringLiteral("Over budget by ") + currencySymbol + MoneyText(-amount));
    } else {
        SetTextColour(label, Qt::black);
        label->setText(QStringLiteral("Exactly on budget"));
    }
}

void ShowDueDateState(const QString& text, QLabel* label, QWidget* box, QDate today)
{
    QString caption = QStringLiteral("Due Date:");
    bool passed = false;
    // Without a typed date, or with a valid one not yet passed, the caption is "Due Date:" in the
    // palette's button text colour.
    QColor colour = QApplication::palette(label).color(QPalette::ButtonText);
    if (!text.isEmpty()) {
        QDate date;
        if (!ParseDate(text, date)) {
            caption = QStringLiteral("Invalid Date:");
            colour = Qt::red;
        } else if (DateHasPassed(date, today)) {
            passed = true;
            caption = QStringLiteral("Date has passed:");
            colour = Qt::blue;
        }
    }
    // Each caption has one colour, so caption and colour change only together, and an unchanged
    // state touches the label not at all.
    if (label->text() != caption) {
        label->setText(caption);
        SetTextColour(label, colour);
    }
    const QString description = passed ? QStringLiteral("Date has passed") : QString();
    if (box->accessibleDescription() != description)
        box->setAccessibleDescription(description);
}

bool EliminateOrReinstateRisk(AppContext& app, Risk& risk, const QString& value, QWidget& window,
                              const std::function<void(Risk&)>& changed)
{
    // Only "True" reinstates; any other value eliminates.
    const bool present = TextToBoolean(value);
    const QString suggestion =
        (present ? QStringLiteral("Risk reinstated on ") : QStringLiteral("Risk eliminated on ")) + app.TodayText();
    const QString answer =
        app.prompts.InputString(QStringLiteral("Please enter the risk management notes to be appended"), suggestion);
    // An empty answer leaves the risk as it was: when reinstating, button (1) is checked again,
    // when eliminating, button (2).
    if (answer.isEmpty()) {
        // Back to the state the risk is still in.
        const QString unchanged =
            present ? QStringLiteral("optIs100PerCentRisk(1)") : QStringLiteral("optIs100PerCentRisk(2)");
        if (auto* button = window.findChild<QAbstractButton*>(unchanged))
            button->setChecked(true);
        return false;
    }
    // New notes follow the old ones after "; ", so "Old" becomes "Old; Risk eliminated on …".
    risk.RiskManagementNotes() =
        risk.RiskManagementNotes().isEmpty() ? answer : risk.RiskManagementNotes() + QStringLiteral("; ") + answer;
    if (auto* notes = window.findChild<QPlainTextEdit*>(QStringLiteral("txtNotes")))
        notes->setPlainText(NotesForEditor(risk.RiskManagementNotes()));
    // The state changes only after the notes are stored, and `changed` then sees both.
    risk.SetIs100PerCentRisk(present);
    if (changed)
        changed(risk);
    return true;
}

} // namespace qrv
