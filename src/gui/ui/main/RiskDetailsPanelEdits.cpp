// The in-place edits of the details panel: every change of a control arrives here and is
// stored in the selected risk by UpdateRiskProperty.

#include "state/AppContext.h"
#include "frmMain.h"
#include "HierarchyCommands.h"
#include "history/ProfileHistory.h"
#include "history/UndoCommands.h"
#include "RiskDetailsPanel.h"
#include "edit/RiskEditRoutines.h"
#include "state/RiskTreeModel.h"
#include "ui/dialogs/frmEditText.h"
#include "util/NotesText.h"
#include "util/NumberText.h"
#include "util/TextRoutines.h"
#include "util/UpDownSpinner.h"
#include "util/UserPrompts.h"
#include "util/KeyboardRoutines.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

namespace qrv {

namespace {

// The largest weight accepted by typing, prompting and storing; smaller values are clamped up to 1
// and larger ones down to this, and it fits the std::int16_t the weight is stored as.
constexpr int kMaximumWeight = 9999;

// Built once on first use and shared by the typed entry and the prompt, so both name the same
// range.
const QString& WeightMessage()
{
    static const QString text =
        QStringLiteral("Please enter a number between 1 and ") + QString::number(kMaximumWeight);
    return text;
}

const QString& TolerableMessage()
{
    static const QString text = QStringLiteral("Please enter a number between 0 and 100");
    return text;
}

// The text of the step: "Weight of 'Networks'", "Eliminate Risk 'Suppliers'".
QString StepText(const QString& property, const QString& value, const QString& oldName)
{
    struct Caption {
        const char16_t* property;
        const char16_t* caption;
    };
    // Maps a property name to the caption used in the step's text; a property missing here falls
    // back to its own name, as in "Foo of 'Networks'".
    static constexpr Caption captions[] = {
        {u"Nature", u"Definition"},
        {u"Weight", u"Weight"},
        {u"TolerableRisk", u"Tolerable Risk"},
        {u"RiskManagementNotes", u"Risk Management Notes"},
        {u"BudgetValue", u"Budget Value"},
        {u"BudgetText", u"Budget Text"},
        {u"ActualValue", u"Actual Value"},
        {u"ActualText", u"Actual Text"},
        {u"Manager1", u"Primary Manager"},
        {u"Manager2", u"Secondary Manager"},
        {u"DueDate", u"Due Date"},
    };
    // The name before the change is used, so a rename is described by the name the risk had.
    const QString quoted = ProfileHistory::QuotedName(oldName);
    if (property == u"Name")
        return QStringLiteral("Rename Risk ") + quoted;
    // "True" (the risk counts again) gives "Reinstate Risk", anything else gives "Eliminate Risk".
    if (property == u"Is100PerCentRisk")
        return (TextToBoolean(value) ? QStringLiteral("Reinstate Risk ") : QStringLiteral("Eliminate Risk ")) + quoted;
    for (const Caption& each : captions) {
        if (property == QStringView(each.property))
            return QString::fromUtf16(each.caption) + QStringLiteral(" of ") + quoted;
    }
    return property + QStringLiteral(" of ") + quoted;
}

// Typing into one box is one step; a choice from a list, a rename or an eliminate is a step each.
bool TypedProperty(const QString& property)
{
    // The result decides whether the property name or an empty string goes to ChangeRiskCommand as
    // its key; only the four properties listed here get the empty one.
    return property != u"Name" && property != u"Is100PerCentRisk" && property != u"Manager1" &&
           property != u"Manager2";
}

} // namespace

void RiskDetailsPanel::ConnectEdits()
{
    // Each keystroke in a notes box stores the whole text through UpdateRiskProperty. The caption
    // is kept as a dynamic property, read back when the box is double-clicked. The filter watches
    // the viewport because that is where the mouse events of a QPlainTextEdit arrive.
    const auto notes = [this](QPlainTextEdit* box, const QString& property, const QString& editCaption) {
        connect(box, &QPlainTextEdit::textChanged, this,
                [this, box, property] { UpdateRiskProperty(property, NotesFromEditor(EditorText(box))); });
        box->setProperty("qrvEditCaption", editCaption);
        box->viewport()->installEventFilter(this);
        OfferLongTextEditing(box);
    };
    notes(txtNature_, QStringLiteral("Nature"), QStringLiteral("Edit Risk Definition"));
    notes(txtNotes_, QStringLiteral("RiskManagementNotes"), QStringLiteral("Edit Risk Management Notes"));
    notes(txtBudgetText_, QStringLiteral("BudgetText"), QStringLiteral("Edit Costing Notes"));
    notes(txtActualText_, QStringLiteral("ActualText"), QStringLiteral("Edit Costing Notes"));

    // The raw text is passed on as it is; for the two value boxes, UpdateRiskProperty ignores text
    // that does not parse as a number.
    const auto value = [this](QLineEdit* box, const QString& property) {
        connect(box, &QLineEdit::textChanged, this,
                [this, property](const QString& text) { UpdateRiskProperty(property, text); });
    };
    value(txtBudgetValue_, QStringLiteral("BudgetValue"));
    value(txtActualValue_, QStringLiteral("ActualValue"));
    value(txtDueDate_, QStringLiteral("DueDate"));

    // Spinner steps go through ChooseRiskProperty, so each step becomes an undo step of its own.
    connect(updownWeight_, &UpDownSpinner::Stepped, this, &RiskDetailsPanel::UpdateWeight);
    connect(updownTolerable_, &UpDownSpinner::Stepped, this, &RiskDetailsPanel::UpdateTolerableRisk);
    // Only elements 1 and 2 of these arrays are used; element 0 stays null.
    for (int i : {1, 2}) {
        connect(optIs100PerCentRisk_[size_t(i)], &QPushButton::clicked, this, [this, i] {
            // A click on the button of the state the risk is already in changes nothing.
            if (app_.SelectedRisk && app_.SelectedRisk->Is100PerCentRisk() == (i == 2))
                return;
            // Button 1 stores "False" and button 2 stores "True" through ApplyRiskValueChoice.
            ApplyRiskValueChoice(i);
        });
        // activated is emitted only for a choice made by the user, so filling the list from code
        // writes nothing back.
        connect(cboManager_[size_t(i)], &QComboBox::activated, this, [this, i](int index) {
            // Item 0, or no item (-1), clears the manager by storing an empty name.
            const QString name = index <= 0 ? QString() : cboManager_[size_t(i)]->itemText(index);
            UpdateRiskProperty(i == 1 ? QStringLiteral("Manager1") : QStringLiteral("Manager2"), name);
        });
    }
    // Both buttons open the same dialog; they differ only in the second flag.
    connect(cmdEditRiskProperties_, &QPushButton::clicked, this,
            [this] { window_.Commands().ShowEditRiskDialog(false, false); });
    connect(cmdEditReferences_, &QPushButton::clicked, this,
            [this] { window_.Commands().ShowEditRiskDialog(false, true); });
    // The new tab index is dropped, since FireTabRiskDetailsClick takes no argument.
    connect(tabRiskDetails_, &QTabWidget::currentChanged, this, &RiskDetailsPanel::FireTabRiskDetailsClick);
}

// Returning true consumes the event; every event not handled here goes on to QObject::eventFilter.
bool RiskDetailsPanel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (watched == lblRiskInset_ || watched == lblRiskCaption_) {
            // The value menu is offered only for a selected risk without subrisks. A right press
            // is consumed even when no menu opens, while a left press goes on.
            if (app_.SelectedRisk && !app_.SelectedRisk->HasSubrisks())
                window_.ShowPopupMenu(button, mnuRiskValue_);
            return button == Qt::RightButton;
        }
        // On the tolerable spinner only the right button opens the menu, so left clicks still
        // reach its arrows.
        if (watched == lblTolerableRiskInset_ || watched == lblTolerableRiskCaption_ || watched == lblTolerable_ ||
            (watched == updownTolerable_ && button == Qt::RightButton)) {
            window_.ShowPopupMenu(button, mnuTolerableRisk_);
            return button == Qt::RightButton;
        }
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only Return and Enter are handled; every other key goes on to the box.
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            break;
        if (watched == txtWeight_) {
            WeightEntry();
            return true;
        }
        if (watched == txtTolerable_) {
            TolerableEntry();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (watched == txtWeight_) {
            PromptWeight();
            return true;
        }
        if (watched == txtTolerable_) {
            PromptTolerableRisk();
            return true;
        }
        // A double-click on a notes box opens the long-text editor with the caption stored in
        // ConnectEdits.
        for (QPlainTextEdit* box : {txtNature_, txtNotes_, txtBudgetText_, txtActualText_}) {
            if (watched == box->viewport()) {
                EditLongText(box, box->property("qrvEditCaption").toString());
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- property update

void RiskDetailsPanel::UpdateRiskProperty(const QString& name, const QString& value)
{
    // Any call made while the flag is set does nothing, including calls raised by this method's
    // own widget updates or by the events it processes.
    if (window_.UpdatingPanel)
        return;
    Risk* risk = app_.SelectedRisk;
    if (!risk) {
        app_.prompts.ShowMessage(QStringLiteral("No risk is selected"));
        return;
    }
    window_.UpdatingPanel = true;
    // A snapshot of the risk, compared afterwards to decide whether anything changed at all.
    const RiskFields before = RiskFields::Of(*risk);
    bool recompute = false;
    bool costs = false;
    bool statusPicture = false;
    // The text is parsed once; the numeric properties change nothing when it is not a number.
    const std::optional<double> number = NumericValue(value);

    if (name == u"Name") {
        risk->Name() = value;
        window_.Model().RefreshRiskText(*risk);
        // A rename refreshes the tree's text and selects the node again.
        window_.SelectRiskNode(risk, true);
    } else if (name == u"Nature") {
        risk->Nature() = value;
    } else if (name == u"Weight") {
        if (number) {
            // The value is rounded half-even, then kept within 1..kMaximumWeight. For example, 0.4
            // gives 1, 12.5 gives 12 and 12345 gives 9999. The spinner then shows the stored
            // weight.
            const double rounded = RoundHalfEven(*number);
            risk->SetWeight(std::int16_t(rounded <= 0 ? 1 : rounded > kMaximumWeight ? kMaximumWeight : rounded));
            updownWeight_->setValue(risk->Weight());
            recompute = true;
        }
    } else if (name == u"TolerableRisk") {
        if (number) {
            const double rounded = RoundHalfEven(*number);
            // A value outside 0..100 is ignored rather than clamped, so 150 keeps the old value;
            // the spinner is reset to the stored value either way.
            if (rounded >= 0 && rounded <= 100)
                risk->SetTolerableRisk(int(rounded));
            updownTolerable_->setValue(risk->TolerableRisk());
            recompute = true;
            statusPicture = true;
        }
    } else if (name == u"Is100PerCentRisk") {
        // The callback refreshes the path of the changed risk and then selects the current
        // selection, or the changed risk when nothing is selected.
        EliminateOrReinstateRisk(app_, *risk, value, window_, [this](Risk& changed) {
            // The values kept for the tree are stale from here up to the top.
            window_.Model().RefreshRiskPath(changed);
            window_.SelectRiskNode(app_.SelectedRisk ? app_.SelectedRisk : &changed, true);
        });
        recompute = true;
    } else if (name == u"RiskManagementNotes") {
        risk->RiskManagementNotes() = value;
    } else if (name == u"BudgetValue") {
        // The costs flag has the amount left to spend shown again once the step is stored.
        if (number) {
            risk->BudgetValue = *number;
            costs = true;
        }
    } else if (name == u"BudgetText") {
        risk->BudgetText() = value;
    } else if (name == u"ActualValue") {
        if (number) {
            risk->ActualValue = *number;
            costs = true;
        }
    } else if (name == u"ActualText") {
        risk->ActualText() = value;
    } else if (name == u"Manager1") {
        risk->SetManager(1, value);
    } else if (name == u"Manager2") {
        risk->SetManager(2, value);
    } else if (name == u"DueDate") {
        UpdateDueDate(*risk, value);
        // The status icon is redrawn because it depends on the due date.
        statusPicture = true;
    } else {
        // An unknown name changes no field, so no step is kept.
        app_.prompts.ShowMessage(QStringLiteral("Error: Risk property '") + name +
                                 QStringLiteral("' is not recognised"));
    }

    // The step is kept before anything else can run (autosave, a repaint). A change that changes
    // nothing (the same manager chosen again) is none: no step, and the profile stays unmodified.
    if (RiskFields::Of(*risk) != before) {
        app_.profile.SetModified();
        window_.History().Push(new ChangeRiskCommand(window_.History(), *risk, before,
                                                     StepText(name, value, before.Name),
                                                     TypedProperty(name) ? name : QString()));
    }
    // Repaint only: keys typed meanwhile wait, so none of them is dropped by the guard above.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Only weight, tolerable-risk and eliminate changes refresh the path's values.
    if (recompute)
        window_.RefreshRiskPath(*risk);
    if (costs)
        ShowAmountLeftToSpend(*risk);
    if (statusPicture)
        ShowRiskStatusIcon(*risk);
    // The flag is cleared before logging, and the log entry is written even when nothing changed.
    window_.UpdatingPanel = false;
    app_.LogActivity(QStringLiteral("Risk '") + risk->Name() + QStringLiteral("' property '") + name +
                     QStringLiteral("' updated to '") + value + u'\'');
}

void RiskDetailsPanel::ChooseRiskProperty(const QString& name, const QString& value)
{
    // Closing the edit run on both sides keeps this change out of any typing run before it, and
    // makes the next typing start a fresh step.
    window_.History().EndEditRun();
    UpdateRiskProperty(name, value);
    window_.History().EndEditRun();
}

void RiskDetailsPanel::UpdateDueDate(Risk& risk, const QString& text)
{
    risk.SetDueDate(text); // refuses a text that is not a date
    // The due-date display is updated from the typed text and today's date on every change, even
    // when SetDueDate refuses the text.
    ShowDueDateState(text, lblDueDate_, txtDueDate_, app_.clock.Today());
}

void RiskDetailsPanel::ApplyRiskValueChoice(int index)
{
    // Index 1 stores "False" (eliminate); any other index stores "True" (reinstate).
    UpdateRiskProperty(QStringLiteral("Is100PerCentRisk"),
                       index == 1 ? QStringLiteral("False") : QStringLiteral("True"));
}

void RiskDetailsPanel::UpdateWeight(int newValue)
{
    txtWeight_->setFocus();
    // The weight box has no textChanged connection, so this text only shows the value; the value
    // is stored by the next line.
    txtWeight_->setText(QString::number(newValue));
    ChooseRiskProperty(QStringLiteral("Weight"), QString::number(newValue));
}

void RiskDetailsPanel::UpdateTolerableRisk(int newValue)
{
    txtTolerable_->setFocus();
    // A percent sign is added for display; TolerableEntry strips it again.
    txtTolerable_->setText(QString::number(newValue) + u'%');
    ChooseRiskProperty(QStringLiteral("TolerableRisk"), QString::number(newValue));
}

// ---------------------------------------------------------------- typed entries and prompts

void RiskDetailsPanel::WeightEntry()
{
    // Selecting all the text lets the next keys replace it, even after an error message.
    SelectAllText(txtWeight_);
    const std::optional<double> number = NumericValue(txtWeight_->text());
    // The value is rounded down before the range check, so "0.5" gives 0 and is refused, while
    // "9999.9" gives 9999 and is accepted.
    const double X = number ? std::floor(*number) : 0;
    if (!number || X <= 0 || X > kMaximumWeight) {
        app_.prompts.ShowMessage(WeightMessage());
        return;
    }
    UpdateRiskProperty(QStringLiteral("Weight"), ValueToText(X));
    // The box shows what was stored ("012.9" became 12), ready to be typed over.
    if (app_.SelectedRisk) {
        txtWeight_->setText(QString::number(app_.SelectedRisk->Weight()));
        SelectAllText(txtWeight_);
    }
}

void RiskDetailsPanel::TolerableEntry()
{
    SelectAllText(txtTolerable_);
    QString text = txtTolerable_->text();
    // A trailing "%" is dropped so that the displayed "35%" parses.
    if (text.endsWith(u'%'))
        text.chop(1);
    const std::optional<double> number = NumericValue(text);
    if (!number) {
        app_.prompts.ShowMessage(TolerableMessage());
        return;
    }
    // Unlike the weight, a number out of range is clamped here: "150" gives 100 and "-3" gives 0.
    // Only text that is not a number is refused.
    const double X = std::clamp(std::floor(*number), 0.0, 100.0);
    UpdateRiskProperty(QStringLiteral("TolerableRisk"), ValueToText(X));
    if (app_.SelectedRisk) {
        txtTolerable_->setText(QString::number(app_.SelectedRisk->TolerableRisk()) + u'%');
        SelectAllText(txtTolerable_);
    }
}

namespace {

// Asks until the answer is a whole number (rounded down) in the range; nothing when cancelled.
std::optional<int> PromptNumber(UserPrompts& prompts, const QString& prompt, QString suggestion, int minimum,
                                int maximum, const QString& message)
{
    for (;;) {
        const QString answer = prompts.InputString(prompt, suggestion);
        // An empty answer counts as cancelling, just as a cancelled dialog does.
        if (answer.isEmpty())
            return std::nullopt;
        const std::optional<double> number = NumericValue(answer);
        // The value is rounded down before the check; for example, "7.8" in the range 1..9999
        // gives 7.
        const double X = number ? std::floor(*number) : 0;
        if (number && X >= minimum && X <= maximum)
            return int(X);
        prompts.ShowMessage(message);
        // The next prompt suggests the rejected answer, so it can be corrected rather than
        // retyped.
        suggestion = answer;
    }
}

} // namespace

void RiskDetailsPanel::PromptWeight()
{
    // The current value is suggested; with no risk selected the suggestion is empty.
    const QString current = app_.SelectedRisk ? QString::number(app_.SelectedRisk->Weight()) : QString();
    const std::optional<int> weight = PromptNumber(app_.prompts, QStringLiteral("Please enter the new weight"), current,
                                                   1, kMaximumWeight, WeightMessage());
    if (!weight)
        return;
    // The spinner is set first, then UpdateWeight stores the value as a step of its own through
    // ChooseRiskProperty.
    updownWeight_->setValue(*weight);
    UpdateWeight(*weight);
}

void RiskDetailsPanel::PromptTolerableRisk()
{
    const QString current = app_.SelectedRisk ? QString::number(app_.SelectedRisk->TolerableRisk()) : QString();
    const std::optional<int> tolerable = PromptNumber(
        app_.prompts, QStringLiteral("Please enter the new tolerable risk"), current, 0, 100, TolerableMessage());
    if (!tolerable)
        return;
    updownTolerable_->setValue(*tolerable);
    UpdateTolerableRisk(*tolerable);
}

} // namespace qrv
