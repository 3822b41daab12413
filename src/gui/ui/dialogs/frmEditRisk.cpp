/*
 * Builds and runs the Edit Risk Properties dialog: four frames at the same place, one shown at a
 * time by tab-like option buttons, with a help box on the right that shows a topic's text when the
 * mouse is over a control or the focus reaches it. Initialise fills the controls from
 * app.EditedRisk, or from a placeholder risk in add mode, and saves the risk's fields in before_;
 * busy_ is held meanwhile so the fill does not count as a user change. ApplyRiskProperties checks
 * the boxes into a scratch risk and then either passes it to the AddNewSubrisk action or copies it
 * onto the edited risk, marking the profile modified, pushing one undo step and refreshing the
 * tree path. Notes and eliminate/reinstate reach the risk at once, so reject also records and
 * refreshes when riskChanged_ is set. The dialog is built once, and Initialise must run before
 * each showing.
 */
#include "frmEditRisk.h"

#include "frmEditText.h"
#include "help/MouseHelp.h"
#include "state/AppContext.h"
#include "edit/CommandButtonPair.h"
#include "edit/RiskEditRoutines.h"
#include "history/ProfileHistory.h"
#include "history/UndoCommands.h"
#include "util/Dates.h"
#include "util/ManagerLists.h"
#include "util/NotesText.h"
#include "util/Twips.h"
#include "util/UserPrompts.h"
#include "util/ControlBuilders.h"
#include "util/KeyboardRoutines.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>

namespace qrv {

namespace {

// The highest weight ApplyRiskProperties accepts, also quoted in its refusal; the weight is stored
// as a 16-bit integer, which holds it.
constexpr int kMaximumWeight = 9999;

// Changes a copy of the widget's own font, so family and size are kept; a pointSize of 0 or less
// leaves the size as it was.
void MakeBold(QWidget* widget, int pointSize = 0)
{
    QFont font = widget->font();
    font.setBold(true);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    widget->setFont(font);
}

// Right-aligned and vertically centred, so the caption ends next to the box it names on the same
// row.
QLabel* AddRightLabel(QWidget* parent, const QString& name, const QString& caption, QRect twips)
{
    QLabel* label = AddLabel(parent, name, caption, twips);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

frmEditRisk::frmEditRisk(AppContext& app, EditRiskActions actions, QWidget* parent)
    : QDialog(parent), app_(app), actions_(std::move(actions))
{
    // Fixed size in the same units as every QRect below.
    MakeFixedDialog(this, QStringLiteral("frmEditRisk"), QStringLiteral("Edit Risk Properties"), 8655, 5640);

    // The pages first, so the tab-like buttons over their top edge are drawn on top.
    for (int i = 0; i < 4; ++i) {
        // All four frames share one rectangle and overlap; ShowPage makes just one of them
        // visible.
        frameProperties_[size_t(i)] =
            AddFrame(this, ControlArrayName("frameProperties", i), QString(), QRect(120, 480, 5775, 5055));
    }
    // Captions, places and help topics are indexed by page number, which is also the frame's index
    // and the button's id in pageButtons.
    const std::array<const char*, 4> captions = {"&Nature", "Co&st", "&Managers", "&References"};
    const std::array<QRect, 4> places = {QRect(120, 120, 1335, 495), QRect(1440, 120, 1335, 495),
                                         QRect(2760, 120, 1455, 495), QRect(4200, 120, 1695, 495)};
    const std::array<const char*, 4> topics = {"VirtualTabs_Nature", "VirtualTabs_Cost", "VirtualTabs_Managers",
                                               "VirtualTabs_References"};
    // Qt's automatic exclusivity spans every button below the same parent, nested pages too: the
    // page buttons and the eliminate/reinstate pair each get a group of their own, so the arrow
    // keys move among the page buttons only and only the current page's button looks pressed.
    auto* pageButtons = new QButtonGroup(this);
    pageButtons->setExclusive(true);
    for (int i = 0; i < 4; ++i) {
        QPushButton* button = AddOptionButton(this, ControlArrayName("optProperties", i),
                                              QString::fromLatin1(captions[size_t(i)]), places[size_t(i)]);
        MakeBold(button, 12);
        // The arrow keys and access keys change the page too: the help box follows them as it
        // follows the mouse.
        connect(button, &QPushButton::clicked, this, [this, i, topic = QString::fromLatin1(topics[size_t(i)])] {
            ShowPage(i);
            ShowEditRiskHelp(topic);
        });
        SetHelpTopic(button, topics[size_t(i)]);
        pageButtons->addButton(button, i);
        optProperties_[size_t(i)] = button;
    }

    // The help box fills the column right of the pages, down to the OK and Cancel row.
    txtInfo_ = AddHelpBox(this, QStringLiteral("txtInfo"), QRect(6000, 120, 2535, 4935));
    cmdOK_ = AddButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"), QRect(6000, 5160, 1215, 375));
    // The lambda reads adding_ when clicked, so it uses the mode the latest Initialise set, not
    // the mode at construction.
    connect(cmdOK_, &QPushButton::clicked, this, [this] { ApplyRiskProperties(adding_); });
    cmdCancel_ = AddButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), QRect(7320, 5160, 1215, 375));
    // Cancel goes through the overridden reject, so an eliminate, a reinstate or notes that
    // already reached the risk are still recorded.
    connect(cmdCancel_, &QPushButton::clicked, this, &frmEditRisk::reject);

    BuildNaturePage(frameProperties_[0]);
    BuildCostPage(frameProperties_[1]);
    BuildManagersPage(frameProperties_[2]);
    BuildReferencesPage(frameProperties_[3]);
    // Tab runs from the page buttons through the fields of the page shown to OK and Cancel.
    QWidget::setTabOrder(cmdRemoveURL_, cmdOK_);
    QWidget::setTabOrder(cmdOK_, cmdCancel_);
    // One page is visible even before Initialise picks the page to show.
    ShowPage(0);
}

frmEditRisk::~frmEditRisk() = default;

void frmEditRisk::BuildNaturePage(QGroupBox* page)
{
    SetHelpTopic(AddLabel(page, QStringLiteral("Label1"), QStringLiteral("Name"), QRect(240, 360, 4335, 255)),
                 "RiskName");
    txtRiskName_ = AddTextBox(page, QStringLiteral("txtRiskName"), QRect(240, 600, 4335, 285));
    txtRiskName_->installEventFilter(this); // Enter does what OK does
    SetHelpTopic(txtRiskName_, "RiskName");

    SetHelpTopic(AddLabel(page, QStringLiteral("lblNature"), QStringLiteral("Definition"), QRect(240, 1080, 4335, 255)),
                 "Definition");
    txtNature_ = AddMultiLineBox(page, QStringLiteral("txtNature"), QRect(240, 1320, 5295, 825));
    // eventFilter reads this property on a double click in the box and opens the long text editor
    // with it as the caption.
    txtNature_->setProperty("qrvEditCaption", QStringLiteral("Edit Risk Definition"));
    SetHelpTopic(txtNature_, "Definition");

    SetHelpTopic(AddRightLabel(page, QStringLiteral("lblWeight"), QStringLiteral("Weight:"), QRect(60, 2280, 1560, 285)),
                 "Weight");
    txtWeight_ = AddTextBox(page, QStringLiteral("txtWeight"), QRect(1680, 2280, 1455, 285));
    SetHelpTopic(txtWeight_, "Weight");
    SetHelpTopic(AddRightLabel(page, QStringLiteral("lblTolerable"), QStringLiteral("Tolerable Risk:"),
                               QRect(60, 2640, 1560, 285)),
                 "TolerableRisk");
    txtTolerable_ = AddTextBox(page, QStringLiteral("txtTolerable"), QRect(1680, 2640, 1455, 285));
    SetHelpTopic(txtTolerable_, "TolerableRisk");
    AddLabel(page, QStringLiteral("lblPercent"), QStringLiteral("%"), QRect(3180, 2640, 255, 285));
    lblDueDate_ =
        AddRightLabel(page, QStringLiteral("lblDueDate"), QStringLiteral("Due Date:"), QRect(60, 3000, 1560, 285));
    SetHelpTopic(lblDueDate_, "DueDate");
    txtDueDate_ = AddTextBox(page, QStringLiteral("txtDueDate"), QRect(1680, 3000, 1455, 285));
    txtDueDate_->setAccessibleName(QStringLiteral("Due Date")); // not the label's changing caption
    SetHelpTopic(txtDueDate_, "DueDate");
    // Each keystroke re-judges the typed date against today's date from the app's clock and
    // restyles the label and box.
    connect(txtDueDate_, &QLineEdit::textChanged, this,
            [this](const QString& text) { ShowDueDateState(text, lblDueDate_, txtDueDate_, app_.clock.Today()); });

    // Index 0 is unused; 1 and 2 match the array's comment in the header.
    optIs100PerCentRisk_[1] = AddOptionButton(page, ControlArrayName("optIs100PerCentRisk", 1),
                                              QStringLiteral("&Eliminate Risk"), QRect(3720, 2400, 1335, 375));
    optIs100PerCentRisk_[2] = AddOptionButton(page, ControlArrayName("optIs100PerCentRisk", 2),
                                              QStringLiteral("Re&instate Risk"), QRect(3720, 2880, 1335, 375));
    MakeCommandButtonPair(optIs100PerCentRisk_[1], optIs100PerCentRisk_[2]);
    for (int i : {1, 2}) {
        QPushButton* button = optIs100PerCentRisk_[size_t(i)];
        // Hidden here; Initialise shows the pair only for a risk without subrisks.
        button->hide();
        SetHelpTopic(button, "RiskValueButtons");
        // toggled fires both for the button turning on and for the one turning off; acting only on
        // the one turning on makes one switch run Is100PerCentRiskClicked once.
        connect(button, &QPushButton::toggled, this, [this, i](bool on) {
            if (on)
                Is100PerCentRiskClicked(i);
        });
    }

    SetHelpTopic(AddLabel(page, QStringLiteral("Label2"), QStringLiteral("Risk Management Notes"),
                          QRect(240, 3480, 4335, 255)),
                 "RiskManagementNotes");
    txtNotes_ = AddMultiLineBox(page, QStringLiteral("txtNotes"), QRect(240, 3720, 5295, 1125));
    txtNotes_->setProperty("qrvEditCaption", QStringLiteral("Edit Risk Management Notes"));
    SetHelpTopic(txtNotes_, "RiskManagementNotes");
    // Every change to the notes box is written into the risk at once by NotesChanged, not held
    // until OK.
    connect(txtNotes_, &QPlainTextEdit::textChanged, this, &frmEditRisk::NotesChanged);
    for (QPlainTextEdit* box : {txtNature_, txtNotes_}) {
        BlockQuoteKey(box);
        OfferLongTextEditing(box);
    }
}

void frmEditRisk::BuildCostPage(QGroupBox* page)
{
    SetHelpTopic(AddLabel(page, QStringLiteral("lblBudget"), QStringLiteral("Budget Notes and Value"),
                          QRect(240, 360, 4335, 255)),
                 "Costing");
    txtBudgetText_ = AddMultiLineBox(page, QStringLiteral("txtBudgetText"), QRect(240, 600, 5295, 1365));
    txtBudgetValue_ = AddTextBox(page, QStringLiteral("txtBudgetValue"), QRect(4200, 2040, 1335, 285));
    txtBudgetValue_->setAccessibleName(QStringLiteral("Budget value"));
    // Hidden here; Initialise shows both labels, and makes the value boxes read-only, when the
    // risk has subrisks.
    lblCostsAreTotals_[0] = AddRightLabel(page, ControlArrayName("lblCostsAreTotals", 0),
                                          QStringLiteral("Total from risks below:"), QRect(1800, 2040, 2295, 285));
    SetHelpTopic(AddLabel(page, QStringLiteral("lblActual"), QStringLiteral("Actual Spent Notes and Value"),
                          QRect(240, 2400, 4335, 255)),
                 "Costing");
    txtActualText_ = AddMultiLineBox(page, QStringLiteral("txtActualText"), QRect(240, 2640, 5295, 1365));
    txtActualValue_ = AddTextBox(page, QStringLiteral("txtActualValue"), QRect(4200, 4080, 1335, 285));
    txtActualValue_->setAccessibleName(QStringLiteral("Actual spent value"));
    lblCostsAreTotals_[1] = AddRightLabel(page, ControlArrayName("lblCostsAreTotals", 1),
                                          QStringLiteral("Total from risks below:"), QRect(1800, 4080, 2295, 285));
    // Starts with no caption; UpdateAmountLeftToSpend writes it.
    lblLeftToSpend_ = AddRightLabel(page, QStringLiteral("lblLeftToSpend"), QString(), QRect(240, 4560, 5295, 255));
    MakeBold(lblLeftToSpend_);
    for (QLabel* label : lblCostsAreTotals_)
        label->hide();
    for (QPlainTextEdit* box : {txtBudgetText_, txtActualText_}) {
        box->setProperty("qrvEditCaption", QStringLiteral("Edit Costing Notes"));
        BlockQuoteKey(box);
        OfferLongTextEditing(box);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{txtBudgetText_, txtBudgetValue_, txtActualText_,
                                                            txtActualValue_, lblLeftToSpend_})
        SetHelpTopic(control, "Costing");
    // Either value changing recomputes the amount left, so the label follows each keystroke.
    connect(txtBudgetValue_, &QLineEdit::textChanged, this, &frmEditRisk::UpdateAmountLeftToSpend);
    connect(txtActualValue_, &QLineEdit::textChanged, this, &frmEditRisk::UpdateAmountLeftToSpend);
}

void frmEditRisk::BuildManagersPage(QGroupBox* page)
{
    SetHelpTopic(AddLabel(page, QStringLiteral("Label6"), QStringLiteral("Primary Manager"), QRect(360, 480, 2055, 255)),
                 "Managers");
    // Index 0 is unused, as for the eliminate/reinstate pair.
    cboManager_[1] = AddDropDownList(page, ControlArrayName("cboManager", 1), QRect(360, 720, 2055, 315));
    SetHelpTopic(
        AddLabel(page, QStringLiteral("Label3"), QStringLiteral("Secondary Manager"), QRect(360, 1320, 2055, 255)),
        "Managers");
    cboManager_[2] = AddDropDownList(page, ControlArrayName("cboManager", 2), QRect(360, 1560, 2055, 315));
    for (int i : {1, 2}) {
        // A choice of the user's, even of the entry already shown, replaces the stored name.
        connect(cboManager_[size_t(i)], &QComboBox::activated, this, [this, i] { unmatchedManager_[size_t(i)].clear(); });
    }
    QLabel* note = AddLabel(page, QStringLiteral("Label7"),
                            QStringLiteral("The staff file for this risk profile can be edited by selecting 'Edit "
                                           "Staff File' from the Tools menu on the main window"),
                            QRect(2880, 720, 2415, 2415));
    note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    note->setWordWrap(true);
    MakeBold(note);
    SetHelpTopic(note, "Managers");
}

// Gives a control its topic three ways: a property that eventFilter reads for the mouse, a focus
// handler in the one MouseHelp made on first use, and for a plain text box a filter on its
// viewport, which receives that box's mouse events.
void frmEditRisk::SetHelpTopic(QWidget* control, const char* topic)
{
    control->setProperty("qrvHelpTopic", QString::fromLatin1(topic));
    control->installEventFilter(this);
    if (!focusHelp_)
        focusHelp_ = new MouseHelp(this);
    focusHelp_->AddFocus(control, [this, topic = QString::fromLatin1(topic)] { ShowEditRiskHelp(topic); });
    if (auto* box = qobject_cast<QPlainTextEdit*>(control))
        box->viewport()->installEventFilter(this);
}

void frmEditRisk::ShowEditRiskHelp(const QString& topic)
{
    // With no HelpTopicBody function the body is empty and the box is emptied.
    const QString body = app_.HelpTopicBody ? app_.HelpTopicBody(topic) : QString();
    // Compared first because mouse moves arrive constantly: resetting the same text each time
    // would also reset the box's scroll position.
    if (txtInfo_->toPlainText() != NotesForEditor(body))
        txtInfo_->setPlainText(NotesForEditor(body));
}

bool frmEditRisk::eventFilter(QObject* watched, QEvent* event)
{
    // Events from a plain text box's viewport are taken as the box's own, so the topic property
    // and the edit caption are found on the box.
    QObject* control = watched;
    if (auto* viewport = qobject_cast<QWidget*>(watched); viewport && viewport->parentWidget() &&
                                                          qobject_cast<QPlainTextEdit*>(viewport->parentWidget()))
        control = viewport->parentWidget();
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
        if (const QVariant topic = control->property("qrvHelpTopic"); topic.isValid())
            ShowEditRiskHelp(topic.toString());
        break;
    case QEvent::KeyPress:
        // Only the name box turns Enter into OK; returning true consumes the key so the dialog's
        // default handling never sees it.
        if (watched == txtRiskName_) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ApplyRiskProperties(adding_);
                return true;
            }
        }
        break;
    case QEvent::MouseButtonDblClick:
        // control differs from watched only when the event came through a plain text box's
        // viewport, so the static_cast always meets a QPlainTextEdit.
        if (control != watched) {
            auto* box = static_cast<QPlainTextEdit*>(control);
            if (box->property("qrvEditCaption").isValid()) {
                EditLongText(box, box->property("qrvEditCaption").toString());
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmEditRisk::ShowPage(int index)
{
    // index must be 0 to 3; checking its button also shows that button pressed through the
    // exclusive group.
    for (int i = 0; i < 4; ++i)
        frameProperties_[size_t(i)]->setVisible(i == index);
    optProperties_[size_t(index)]->setChecked(true);
}

void frmEditRisk::Initialise(bool bShowReferences)
{
    newReferences_.clear();
    // Held until the end so filling the boxes and checking the eliminate/reinstate buttons is not
    // taken as the user changing the risk.
    busy_ = true;
    editedRisk_ = app_.EditedRisk;
    // No edited risk in the app means add mode.
    adding_ = editedRisk_ == nullptr;
    if (adding_) {
        setWindowTitle(QStringLiteral("Add Subrisk"));
        // The dialog owns the placeholder; notes typed in add mode go into it, never into the
        // profile.
        placeholder_ = std::make_unique<Risk>(QString(), QStringLiteral("New Risk"));
        editedRisk_ = placeholder_.get();
    }
    Risk& risk = *editedRisk_;
    // Saved only when editing; RecordChanges and ApplyRiskProperties compare the risk against it.
    if (!adding_)
        before_ = std::make_unique<RiskFields>(RiskFields::Of(risk));

    // Refilled on every Initialise, so the lists follow the current staff of the profile.
    for (int i : {1, 2})
        FillManagerList(cboManager_[size_t(i)], app_.profile);

    // A risk with subrisks shows its budget and actual as totals that cannot be typed, shows the
    // total captions and hides eliminate/reinstate.
    const bool hasSubrisks = risk.HasSubrisks();
    for (QLineEdit* box : {txtBudgetValue_, txtActualValue_}) {
        box->setReadOnly(hasSubrisks);
        ShowLockedColour(box, hasSubrisks);
    }
    for (QLabel* label : lblCostsAreTotals_)
        label->setVisible(hasSubrisks);
    for (int i : {1, 2})
        optIs100PerCentRisk_[size_t(i)]->setVisible(!hasSubrisks);

    txtRiskName_->setText(risk.Name());
    txtNature_->setPlainText(NotesForEditor(risk.Nature()));
    txtWeight_->setText(QString::number(risk.Weight()));
    txtTolerable_->setText(QString::number(risk.TolerableRisk()));
    txtDueDate_->setText(risk.GetDueDate());
    ShowDueDateState(txtDueDate_->text(), lblDueDate_, txtDueDate_, app_.clock.Today());
    // Reinstate is checked when Is100PerCentRisk is true, the same mapping ApplyRiskProperties
    // reads back; the toggle this sends is ignored because busy_ is set.
    optIs100PerCentRisk_[risk.Is100PerCentRisk() ? 2 : 1]->setChecked(true);
    txtNotes_->setPlainText(NotesForEditor(risk.RiskManagementNotes()));
    txtBudgetText_->setPlainText(NotesForEditor(risk.BudgetText()));
    txtActualText_->setPlainText(NotesForEditor(risk.ActualText()));
    txtBudgetValue_->setText(MoneyText(risk.CalculateBudget()));
    txtActualValue_->setText(MoneyText(risk.CalculateActual()));

    // Called directly because setText emits textChanged only when the text differs, so the same
    // values as the last showing would leave the label unset.
    UpdateAmountLeftToSpend();

    for (int i : {1, 2}) {
        ShowRiskManager(cboManager_[size_t(i)], risk.Manager(i));
        // A profile edited elsewhere or a replaced staff file must not lose its managers unasked.
        const bool matched = cboManager_[size_t(i)]->currentIndex() > 0;
        unmatchedManager_[size_t(i)] = matched ? QString() : risk.Manager(i);
    }

    QStringList fileNames;
    QStringList urlNames;
    for (const Reference& reference : risk.References()) {
        // The risk's references are copied into newReferences_, and the References page works on
        // the copies; ApplyRiskProperties hands them to the risk through the scratch risk.
        newReferences_.append(reference.Clone());
        (reference.IsURL ? urlNames : fileNames).append(reference.Name);
    }
    FillReferenceList(false, fileNames);
    FillReferenceList(true, urlNames);
    for (QListWidget* list : {lstFiles_, lstURLs_}) {
        // Quietly: on a hidden page the list's change of entry must not tell a screen reader it
        // has the focus (the buttons follow it below).
        if (list->count() > 0) {
            const QSignalBlocker quiet(list->selectionModel());
            list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        }
    }
    FireFileClick();
    FireURLClick();

    // Page 3 is References, page 0 is Nature.
    ShowPage(bShowReferences ? 3 : 0);

    // The root risk's name cannot be edited; in add mode the new risk is never the root.
    const bool isTop = !adding_ && risk.Key() == app_.profile.RootRisk().Key();
    txtRiskName_->setEnabled(!isTop);
    ShowLockedColour(txtRiskName_, isTop);
    // The first box of the page shown takes the keys.
    if (bShowReferences)
        lstFiles_->setFocus();
    else
        (isTop ? static_cast<QWidget*>(txtNature_) : txtRiskName_)->setFocus();
    busy_ = false;
}

// Both values must read as numbers; when both fail, the message names the budget. With 500 and 120
// the label shows the amount 380 through ShowAmountLeft.
void frmEditRisk::UpdateAmountLeftToSpend()
{
    const std::optional<double> budget = NumericValue(txtBudgetValue_->text());
    const std::optional<double> actual = NumericValue(txtActualValue_->text());
    if (!budget || !actual) {
        SetTextColour(lblLeftToSpend_, Qt::blue);
        lblLeftToSpend_->setText(!budget ? QStringLiteral("Invalid Budget Value") : QStringLiteral("Invalid Actual Value"));
        return;
    }
    ShowAmountLeft(*budget - *actual, lblLeftToSpend_, app_.settings.CurrencySymbol);
}

void frmEditRisk::NotesChanged()
{
    // Before the first Initialise there is no risk to write to.
    if (!editedRisk_)
        return;
    const QString notes = NotesFromEditor(EditorText(txtNotes_));
    // Both sides pass through the same editor round trip, so text that differs only in its editor
    // form counts as unchanged.
    if (notes == NotesFromEditor(NotesForEditor(editedRisk_->RiskManagementNotes())))
        return; // the box shows what the risk holds (its own fill, or the appended note)
    editedRisk_->RiskManagementNotes() = notes;
    // Changes made while Initialise fills the box do not count as the user's.
    if (!busy_)
        riskChanged_ = true;
}

void frmEditRisk::Is100PerCentRiskClicked(int index)
{
    // busy_ is set around the call so the button toggles it causes do not run this again;
    // riskChanged_ is set only when the call reports a change.
    if (busy_ || !editedRisk_)
        return;
    busy_ = true;
    if (EliminateOrReinstateRisk(app_, *editedRisk_, index == 1 ? QStringLiteral("False") : QStringLiteral("True"),
                                 *this))
        riskChanged_ = true;
    busy_ = false;
}

// Switches to the page holding the box before focusing and selecting it, so the user sees the
// field the message is about.
void frmEditRisk::Refuse(int page, QWidget* box, const QString& message)
{
    ShowPage(page);
    box->setFocus();
    SelectAllText(box);
    app_.prompts.ShowMessage(message);
}

// Checks run in page order: name, weight, tolerable risk, due date, then the typed costs. The
// first failure refuses and returns false with the dialog open and the risk not yet changed by
// this call.
bool frmEditRisk::ApplyRiskProperties(bool adding)
{
    if (!editedRisk_)
        return false;
    Risk scratch;
    scratch.Nature() = NotesFromEditor(EditorText(txtNature_));
    scratch.RiskManagementNotes() = NotesFromEditor(EditorText(txtNotes_));
    scratch.Name() = OneLineText(txtRiskName_->text());
    if (scratch.Name().isEmpty()) {
        Refuse(0, txtRiskName_, QStringLiteral("Please enter a name"));
        return false;
    }
    // The whole number a typed value stands for, halves going to the even neighbour (2.5 is 2,
    // 3.5 is 4); the range is checked on it, so 9999.4 is 9999 and 0.5 is refused as 0.
    auto wholeNumber = [](const QString& text) -> std::optional<double> {
        const std::optional<double> value = NumericValue(text);
        // Values beyond a billion in size are refused like non-numbers, so 1e12 gets the same
        // message as text.
        if (!value || std::abs(*value) > 1e9)
            return std::nullopt;
        return std::nearbyint(*value);
    };
    const std::optional<double> weight = wholeNumber(txtWeight_->text());
    if (!weight || *weight < 1 || *weight > kMaximumWeight) {
        Refuse(0, txtWeight_, QStringLiteral("Please enter a weight between 1 and ") + QString::number(kMaximumWeight));
        return false;
    }
    // The range check above keeps the value within what a 16-bit integer holds.
    scratch.SetWeight(std::int16_t(*weight));
    const std::optional<double> tolerable = wholeNumber(txtTolerable_->text());
    if (!tolerable || *tolerable < 0 || *tolerable > 100) {
        Refuse(0, txtTolerable_, QStringLiteral("Please enter a tolerable risk between 0 and 100"));
        return false;
    }
    scratch.SetTolerableRisk(int(*tolerable));
    const QString dueDate = txtDueDate_->text();
    QDate parsed;
    // An empty due date is allowed; a non-empty one must parse, and the text as typed is what is
    // stored.
    if (!dueDate.isEmpty() && !ParseDate(dueDate, parsed)) {
        Refuse(0, txtDueDate_, QStringLiteral("The due date is invalid"));
        return false;
    }
    scratch.SetDueDate(dueDate);
    scratch.SetIs100PerCentRisk(optIs100PerCentRisk_[2]->isChecked());
    scratch.BudgetText() = NotesFromEditor(EditorText(txtBudgetText_));
    scratch.ActualText() = NotesFromEditor(EditorText(txtActualText_));
    // Only a risk without subrisks takes typed budget and actual values; for one with subrisks the
    // boxes hold read-only totals, which are not copied into the scratch risk.
    if (!editedRisk_->HasSubrisks()) {
        const std::optional<double> budget = NumericValue(txtBudgetValue_->text());
        if (!budget) {
            Refuse(1, txtBudgetValue_, QStringLiteral("Please enter a budget value"));
            return false;
        }
        scratch.BudgetValue = *budget;
        const std::optional<double> actual = NumericValue(txtActualValue_->text());
        if (!actual) {
            Refuse(1, txtActualValue_, QStringLiteral("Please enter an actual value"));
            return false;
        }
        scratch.ActualValue = *actual;
    }
    for (int i : {1, 2}) {
        const QString& unmatched = unmatchedManager_[size_t(i)];
        // A kept unmatched name takes the place of the list's choice.
        scratch.SetManager(i, unmatched.isEmpty() ? ChosenManager(cboManager_[size_t(i)]) : unmatched);
    }
    scratch.CopyReferencesFrom(newReferences_);

    Risk* changed = nullptr;
    // Adding always counts as a change; editing counts only if the fields differ from before_.
    bool modified = true;
    if (adding) {
        if (actions_.AddNewSubrisk)
            changed = actions_.AddNewSubrisk(scratch);
    } else {
        changed = editedRisk_;
        changed->Name() = scratch.Name();
        scratch.CopyBasicPropertiesTo(*changed);
        if (actions_.SelectRiskNode)
            actions_.SelectRiskNode(*changed);
        // OK with nothing changed is no change.
        modified = !before_ || RiskFields::Of(*changed) != *before_;
        // Run after the copy so the undo step holds both the found fields and the new ones.
        RecordChanges();
    }
    if (modified)
        app_.profile.SetModified();
    if (changed && actions_.RefreshRiskPath)
        actions_.RefreshRiskPath(*changed);
    // The changes have been recorded, so nothing is left for reject to do.
    riskChanged_ = false;
    accept();
    return true;
}

void frmEditRisk::RecordChanges()
{
    // No step in add mode, without a history, or when the risk still equals what the dialog found.
    if (adding_ || !editedRisk_ || !before_ || !app_.History || RiskFields::Of(*editedRisk_) == *before_)
        return;
    // The step's title quotes the risk's name as the dialog found it.
    app_.History->Push(new ChangeRiskCommand(*app_.History, *editedRisk_, *before_,
                                             QStringLiteral("Edit Risk Properties of ") +
                                                 ProfileHistory::QuotedName(before_->Name),
                                             QString()));
    *before_ = RiskFields::Of(*editedRisk_);
}

void frmEditRisk::reject()
{
    // An eliminate, a reinstate or typed notes reached the risk already and stay: the profile
    // has changed and the main window must show it.
    if (!adding_ && riskChanged_ && editedRisk_) {
        RecordChanges();
        app_.profile.SetModified();
        if (actions_.RefreshRiskPath)
            actions_.RefreshRiskPath(*editedRisk_);
        // Reselecting the selected risk redraws its display with the new values.
        if (actions_.SelectRiskNode && app_.SelectedRisk)
            actions_.SelectRiskNode(*app_.SelectedRisk);
    }
    riskChanged_ = false;
    QDialog::reject();
}

} // namespace qrv
