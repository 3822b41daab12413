/*
 * Builds and fills the main window's risk panel: a frame with the risk's value and tolerable bars
 * and its definition, an edit button, a two-page tab widget for details and costs, and two popup
 * menus. The constructor creates every control at design positions in twips. Initialise then sizes
 * the amount label to the real tab width, fills the manager lists and applies the first page's
 * visibility, and Layout moves the lower controls as the window grows. A risk is shown in two
 * calls: ShowFirstStage fills the texts and computes a branch's totals, caching the amount left in
 * totalsRisk_ and totalsLeft_. ShowSecondStage uses that cache only for the same risk, then clears
 * it, sets visibility for the risk's kind and clears the window's UpdatingPanel flag.
 */
#include "RiskDetailsPanel.h"

#include "util/ManagerLists.h"

#include "state/AppContext.h"
#include "frmMain.h"
#include "HierarchyCommands.h"
#include "edit/CommandButtonPair.h"
#include "edit/RiskEditRoutines.h"
#include "state/RiskTreeModel.h"
#include "StatusPictures.h"
#include "util/NotesText.h"
#include "util/Twips.h"
#include "util/UpDownSpinner.h"
#include "util/Accessibility.h"
#include "util/ControlBuilders.h"
#include "util/KeyboardRoutines.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace qrv {

namespace {

// The design places a tab's controls in the coordinates of the whole tab container, whose tab
// strip was about 300 twips high; a page starts below our own strip.
constexpr int kTabStripTwips = 300;
// Design x of a page's left edge inside the old container; PlaceOnTab subtracts it together with
// kTabStripTwips.
constexpr int kPageLeftTwips = 30;
// Full width of the two bars (twips).
constexpr int kBarWidth = 1920;
// The bars begin to the right of their captions, which are right-aligned in the span from 120 to
// 855 twips.
constexpr int kBarLeft = 960;
constexpr int kRiskBarTop = 240;
// The tolerable bar sits 270 twips below the value bar, at the same left and width.
constexpr int kTolerableBarTop = 510;
constexpr int kBarHeight = 255;
constexpr int kDetailsTabWidth = 3495;
constexpr int kNotesTop = 3120;
constexpr int kNotesHeight = 285;
constexpr int kDueDateHeight = 285;
constexpr int kBudgetTextTop = 600;
constexpr int kValueBoxHeight = 285;
constexpr int kLabelHeight = 255;
// Design height of each costs notes box; Layout adds half of the extra height E to each.
constexpr int kCostsHeight = 1220;

// Plain text, so a caption or risk text containing markup characters shows literally rather than
// as rich text.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, bool rightAligned = false)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    // Captions hang from the top of their box, so a label lines up with the text of a box
    // placed 40 twips above it.
    label->setAlignment((rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    return label;
}

// A flat coloured block: autoFillBackground with the palette's Window colour makes the frameless
// QFrame paint itself solid.
QFrame* MakeRectangle(QWidget* parent, const char* name, const QColor& colour)
{
    auto* shape = new QFrame(parent);
    // The bars' parts are drawn shapes; the inset over them speaks the values.
    MarkAsDecoration(shape);
    shape->setObjectName(QString::fromLatin1(name));
    shape->setFrameShape(QFrame::NoFrame);
    shape->setAutoFillBackground(true);
    QPalette palette = shape->palette();
    palette.setColor(QPalette::Window, colour);
    shape->setPalette(palette);
    return shape;
}

// Every single-line box of the panel selects its whole text when it gains the focus.
QLineEdit* MakeTextBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    SelectAllOnFocus(box);
    return box;
}

QPlainTextEdit* MakeNotesBox(QWidget* parent, const char* name)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Tab moves to the next control instead of inserting a tab character into the notes.
    box->setTabChangesFocus(true);
    SelectAllOnFocus(box);
    BlockQuoteKey(box);
    return box;
}

void MakeBold(QWidget* widget)
{
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

// The panel's captions are measured for its design font, MS Sans Serif 8 pt, whose metrics
// Liberation Sans shares.
void UseDesignFont(QWidget* widget)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(8);
    widget->setFont(font);
}

// Whole-percent text, e.g. 50 gives "50%"; used for the bars, the weight share, the tolerable box
// and the tolerable menu.
QString Percent(int value)
{
    return QString::number(value) + u'%';
}

// A frame's title that would run past its edge: cut with an ellipsis, whole in the tooltip, cut
// again when the frame changes size.
class ElidedTitle final : public QObject {
public:
    // Parented to the frame, so it is deleted with it, and it filters the frame's own events.
    explicit ElidedTitle(QGroupBox* frame) : QObject(frame), frame_(frame) { frame->installEventFilter(this); }

    static void Set(QGroupBox* frame, const QString& text)
    {
        // Reuses a helper already attached to the frame, so repeated calls for each shown risk add
        // no further filters; only the text changes, and the title is cut again at once.
        ElidedTitle* title = nullptr;
        for (QObject* child : frame->children()) {
            if (auto* made = dynamic_cast<ElidedTitle*>(child))
                title = made;
        }
        if (!title)
            title = new ElidedTitle(frame);
        title->text_ = text;
        title->Show();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Size and font changes alter how much text fits; returning false lets the frame still
        // handle the event itself.
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
            Show();
        return false;
    }

private:
    void Show()
    {
        // The room for the title is the frame width less Px(360), clamped at zero so a very narrow
        // frame shows only the ellipsis.
        const QString shown =
            frame_->fontMetrics().elidedText(text_, Qt::ElideRight, std::max(0, frame_->width() - Px(360)));
        frame_->setTitle(WithoutAccessKeys(shown));
        // Tooltip and accessible name carry the whole text only when it was cut; an uncut title
        // clears both, so a risk shown earlier leaves none behind.
        frame_->setToolTip(shown == text_ ? QString() : PlainToolTip(text_));
        frame_->setAccessibleName(shown == text_ ? QString() : text_);
    }

    QGroupBox* frame_;
    QString text_;
};

} // namespace

void RiskDetailsPanel::PlaceOnTab(QWidget* widget, int left, int top, int width, int height)
{
    // Converts the old container's design coordinates to the page: a control designed at (120,
    // 360) lands at (90, 60) twips on the page.
    PlaceTwips(widget, left - kPageLeftTwips, top - kTabStripTwips, width, height);
}

RiskDetailsPanel::RiskDetailsPanel(frmMain& window, AppContext& app) : QObject(&window), window_(window), app_(app)
{
    // Frame, button and tab widget are children of the window's client area; the page contents
    // live on the tab pages.
    QWidget* client = window.Client();
    CreateFrame(client);

    cmdEditRiskProperties_ = new QPushButton(QStringLiteral("Edit Risk Properties (Ctrl+E) ..."), client);
    cmdEditRiskProperties_->setObjectName(QStringLiteral("cmdEditRiskProperties"));
    UseDesignFont(cmdEditRiskProperties_);
    MakeBold(cmdEditRiskProperties_);
    PlaceTwips(cmdEditRiskProperties_, 4080, 1920, 3435, 435);

    tabRiskDetails_ = new QTabWidget(client);
    tabRiskDetails_->setObjectName(QStringLiteral("tabRiskDetails"));
    tabRiskDetails_->setAccessibleName(QStringLiteral("Risk details"));
    UseDesignFont(tabRiskDetails_);
    PlaceTwips(tabRiskDetails_, 4680, 2400, kDetailsTabWidth, 4395);
    // Pages start without a parent; addTab reparents them into the tab widget, which then owns
    // them.
    auto* details = new QWidget;
    details->setObjectName(QStringLiteral("tabRiskDetails_RiskDetails"));
    auto* costs = new QWidget;
    costs->setObjectName(QStringLiteral("tabRiskDetails_Costs"));
    tabRiskDetails_->addTab(details, QStringLiteral("Risk Details"));
    tabRiskDetails_->addTab(costs, QStringLiteral("Costs"));
    CreateDetailsTab(details);
    CreateCostsTab(costs);
    // Menus and connections come last, once every control they refer to exists.
    CreateMenus();
    ConnectEdits();
}

void RiskDetailsPanel::CreateFrame(QWidget* client)
{
    frameRiskDetails_ = new QGroupBox(QStringLiteral("Risk"), client);
    frameRiskDetails_->setObjectName(QStringLiteral("frameRiskDetails"));
    UseDesignFont(frameRiskDetails_);
    PlaceTwips(frameRiskDetails_, 4080, 0, kDetailsTabWidth, 1860);
    frameRiskDetails_->hide();
    QWidget* frame = frameRiskDetails_;

    lblRiskCaption_ = MakeLabel(frame, "lblRiskCaption", QStringLiteral("Value:"), true);
    PlaceTwips(lblRiskCaption_, 120, kRiskBarTop, 735, kBarHeight);
    // Each bar is three siblings of equal geometry: a white back, the coloured part that
    // ShowRiskBars resizes, and a sunken inset on top; later siblings paint over earlier ones, so
    // creation order is the stacking order.
    PlaceTwips(MakeRectangle(frame, "shapeRiskBack", Qt::white), kBarLeft, kRiskBarTop, kBarWidth, kBarHeight);
    shapeRisk_ = MakeRectangle(frame, "shapeRisk", QColor(255, 0, 0));
    PlaceTwips(shapeRisk_, kBarLeft, kRiskBarTop, kBarWidth, kBarHeight);
    lblRiskInset_ = MakeLabel(frame, "lblRiskInset", QString());
    lblRiskInset_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PlaceTwips(lblRiskInset_, kBarLeft, kRiskBarTop, kBarWidth, kBarHeight);
    lblRiskValue_ = MakeLabel(frame, "lblRiskValue", QStringLiteral("100%"));
    // The percentage stands right of the bar, 30 twips lower than it.
    PlaceTwips(lblRiskValue_, 2880, 270, 615, 255);
    lblRiskValue_->setIndent(4);

    lblTolerableRiskCaption_ = MakeLabel(frame, "lblTolerableRiskCaption", QStringLiteral("Tolerable:"), true);
    PlaceTwips(lblTolerableRiskCaption_, 120, kTolerableBarTop, 735, kBarHeight);
    PlaceTwips(MakeRectangle(frame, "shapeTolerableRiskBack", Qt::white), kBarLeft, kTolerableBarTop, kBarWidth,
               kBarHeight);
    shapeTolerabelRisk_ = MakeRectangle(frame, "shapeTolerabelRisk", QColor(0, 0, 192));
    PlaceTwips(shapeTolerabelRisk_, kBarLeft, kTolerableBarTop, kBarWidth, kBarHeight);
    lblTolerableRiskInset_ = MakeLabel(frame, "lblTolerableRiskInset", QString());
    lblTolerableRiskInset_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PlaceTwips(lblTolerableRiskInset_, kBarLeft, kTolerableBarTop, kBarWidth, kBarHeight);
    lblTolerbleRisk_ = MakeLabel(frame, "lblTolerbleRisk", QStringLiteral("100%"));
    PlaceTwips(lblTolerbleRisk_, 2880, 540, 615, 255);
    lblTolerbleRisk_->setIndent(4);

    PlaceTwips(MakeLabel(frame, "lblNature", QStringLiteral("Definition")), 120, 800, 3255, 255);
    txtNature_ = MakeNotesBox(frame, "txtNature");
    PlaceTwips(txtNature_, 120, 1000, 3255, 720);

    // The panel filters events on the two bar captions and the two insets.
    for (QLabel* label : {lblRiskCaption_, lblRiskInset_, lblTolerableRiskCaption_, lblTolerableRiskInset_})
        label->installEventFilter(this);
}

void RiskDetailsPanel::CreateDetailsTab(QWidget* page)
{
    lblWeight_ = MakeLabel(page, "lblWeight", QStringLiteral("Weight"));
    PlaceOnTab(lblWeight_, 120, 360, 975, 255);
    txtWeight_ = MakeTextBox(page, "txtWeight");
    PlaceOnTab(txtWeight_, 120, 600, 615, 285);
    updownWeight_ = new UpDownSpinner(page);
    updownWeight_->setObjectName(QStringLiteral("updownWeight"));
    updownWeight_->setAccessibleName(QStringLiteral("Weight up or down"));
    // Weight runs from 1 to 9999 in steps of 1; tolerable below runs from 0 to 100 in steps of 10,
    // like the tolerable menu.
    updownWeight_->setRange(1, 9999);
    updownWeight_->setSingleStep(1);
    PlaceOnTab(updownWeight_, 735, 600, 240, 285);
    lblWeightPercent_ = MakeLabel(page, "lblWeightPercent", QStringLiteral("100%"));
    PlaceOnTab(lblWeightPercent_, 1005, 630, 615, 255);

    for (int i : {1, 2}) {
        auto* button =
            new QPushButton(i == 1 ? QStringLiteral("Eliminate Risk") : QStringLiteral("Reinstate Risk"), page);
        button->setObjectName(QStringLiteral("optIs100PerCentRisk(%1)").arg(i));
        optIs100PerCentRisk_[size_t(i)] = button;
    }
    // Eliminate and Reinstate (indices 1 and 2; index 0 is not used) share their area with the
    // tolerable label, box and spinner. ShowSecondStage shows the buttons only for a leaf that is
    // not the top, and the tolerable controls only for the top or a branch, so exactly one group
    // is visible.
    MakeCommandButtonPair(optIs100PerCentRisk_[1], optIs100PerCentRisk_[2]);
    PlaceOnTab(optIs100PerCentRisk_[1], 120, 945, 1455, 330);
    PlaceOnTab(optIs100PerCentRisk_[2], 120, 1275, 1455, 360);

    lblTolerable_ = MakeLabel(page, "lblTolerable", QStringLiteral("Tolerable Risk"));
    PlaceOnTab(lblTolerable_, 120, 1080, 1095, 255);
    txtTolerable_ = MakeTextBox(page, "txtTolerable");
    PlaceOnTab(txtTolerable_, 120, 1320, 1095, 285);
    updownTolerable_ = new UpDownSpinner(page);
    updownTolerable_->setObjectName(QStringLiteral("updownTolerable"));
    updownTolerable_->setAccessibleName(QStringLiteral("Tolerable risk up or down"));
    updownTolerable_->setRange(0, 100);
    updownTolerable_->setSingleStep(10);
    PlaceOnTab(updownTolerable_, 1215, 1320, 240, 285);

    // Three status pictures share one place. Index i matches the sentence in said and the status
    // chosen by ShowSecondStage and ShowRiskStatusIcon; only one is visible at a time, the third
    // until a risk is shown.
    for (int i = 0; i < 3; ++i) {
        auto* picture = new QLabel(page);
        picture->setObjectName(QStringLiteral("imgRisk(%1)").arg(i));
        picture->setFrameStyle(QFrame::Box | QFrame::Plain);
        picture->setScaledContents(true);
        PlaceOnTab(picture, 1680, 360, 1725, 1275);
        picture->setPixmap(StatusPicture(RiskStatus(i), picture->size()));
        static const char* const said[] = {"The risk is below its tolerable level",
                                           "The risk is above its tolerable level and overdue",
                                           "The risk is above its tolerable level"};
        DescribePicture(picture, QStringLiteral("Risk status"), QString::fromLatin1(said[i]));
        picture->setVisible(i == 2);
        imgRisk_[size_t(i)] = picture;
    }

    frameManagers_ = new QGroupBox(QStringLiteral("Managers"), page);
    frameManagers_->setObjectName(QStringLiteral("frameManagers"));
    PlaceOnTab(frameManagers_, 120, 1695, 3255, 1095);
    PlaceTwips(MakeLabel(frameManagers_, "Label6", QStringLiteral("Primary:"), true), 0, 300, 975, 255);
    PlaceTwips(MakeLabel(frameManagers_, "Label1", QStringLiteral("Secondary:"), true), 0, 660, 975, 255);
    for (int i : {1, 2}) {
        auto* list = new QComboBox(frameManagers_);
        list->setObjectName(QStringLiteral("cboManager(%1)").arg(i));
        // Starts with a "(not set)" entry; ShowRiskManagers falls back to index 0 when no entry
        // matches.
        list->addItem(QStringLiteral("(not set)"));
        PlaceTwips(list, 1080, i == 1 ? 240 : 600, 2055, 315);
        // The wheel changes the selection only while the list has the focus.
        IgnoreWheelUnlessFocused(list);
        cboManager_[size_t(i)] = list;
    }

    PlaceOnTab(MakeLabel(page, "Label2", QStringLiteral("Risk Management Notes")), 120, 2880, 3255, 255);
    txtNotes_ = MakeNotesBox(page, "txtNotes");
    PlaceOnTab(txtNotes_, 120, kNotesTop, 3255, kNotesHeight);
    lblDueDate_ = MakeLabel(page, "lblDueDate", QStringLiteral("Due Date:"), true);
    PlaceOnTab(lblDueDate_, 120, 3525, 1695, 255);
    txtDueDate_ = MakeTextBox(page, "txtDueDate");
    txtDueDate_->setAccessibleName(QStringLiteral("Due Date")); // not the label's changing caption
    PlaceOnTab(txtDueDate_, 1920, 3480, 1455, kDueDateHeight);
    cmdEditReferences_ = new QPushButton(QStringLiteral("Go to References..."), page);
    cmdEditReferences_->setObjectName(QStringLiteral("cmdEditReferences"));
    MakeBold(cmdEditReferences_);
    PlaceOnTab(cmdEditReferences_, 120, 3840, 3250, 440);

    // The panel filters events on the tolerable label, spinner and box and on the weight box.
    for (QWidget* widget : {static_cast<QWidget*>(lblTolerable_), static_cast<QWidget*>(updownTolerable_),
                            static_cast<QWidget*>(txtWeight_), static_cast<QWidget*>(txtTolerable_)})
        widget->installEventFilter(this);
}

void RiskDetailsPanel::CreateCostsTab(QWidget* page)
{
    PlaceOnTab(MakeLabel(page, "lblBudget", QStringLiteral("Budget Notes and Value")), 120, 360, 3255, 255);
    txtBudgetText_ = MakeNotesBox(page, "txtBudgetText");
    PlaceOnTab(txtBudgetText_, 120, kBudgetTextTop, 3255, kCostsHeight);
    txtBudgetValue_ = MakeTextBox(page, "txtBudgetValue");
    txtBudgetValue_->setAccessibleName(QStringLiteral("Budget value"));
    PlaceOnTab(txtBudgetValue_, 2040, 1800, 1335, kValueBoxHeight);
    lblActual_ = MakeLabel(page, "lblActual", QStringLiteral("Actual Spent Notes and Value"));
    PlaceOnTab(lblActual_, 120, 2040, 3015, kLabelHeight);
    txtActualText_ = MakeNotesBox(page, "txtActualText");
    PlaceOnTab(txtActualText_, 120, 2280, 3255, kCostsHeight);
    txtActualValue_ = MakeTextBox(page, "txtActualValue");
    txtActualValue_->setAccessibleName(QStringLiteral("Actual spent value"));
    PlaceOnTab(txtActualValue_, 2040, 3480, 1335, kValueBoxHeight);
    for (int i : {0, 1}) {
        QLabel* label = MakeLabel(page, i == 0 ? "lblCostsAreTotals(0)" : "lblCostsAreTotals(1)",
                                  QStringLiteral("Total from risks below:"), true);
        // Each label stands left of its value box and 40 twips lower, which lines its top-aligned
        // caption up with the box's text.
        PlaceOnTab(label, 120, (i == 0 ? 1800 : 3480) + 40, 1815, kLabelHeight);
        // Shown only for branches, whose values are totals.
        label->hide();
        lblCostsAreTotals_[size_t(i)] = label;
    }
    // Its text is set by ShowAmountLeft; Initialise resets its width and Layout its bottom
    // position.
    lblLeftToSpend_ = MakeLabel(page, "lblLeftToSpend", QString(), true);
    MakeBold(lblLeftToSpend_);
    PlaceOnTab(lblLeftToSpend_, 80, 4060, kDetailsTabWidth - 160, kLabelHeight);
}

void RiskDetailsPanel::CreateMenus()
{
    // Hidden menus of the main window, opened only as popups.
    mnuTolerableRisk_ = new QMenu(&window_);
    mnuTolerableRisk_->setObjectName(QStringLiteral("mnuTolerableRisk"));
    // Eleven entries, from 0% to 100% in steps of 10; each passes its number as text to
    // ChooseRiskProperty for the TolerableRisk property.
    for (int value = 0; value <= 100; value += 10) {
        QAction* entry = mnuTolerableRisk_->addAction(Percent(value));
        entry->setObjectName(QStringLiteral("mnuTolerableRisk_Set(%1)").arg(value));
        connect(entry, &QAction::triggered, this,
                [this, value] { ChooseRiskProperty(QStringLiteral("TolerableRisk"), QString::number(value)); });
    }
    mnuTolerableRisk_->addSeparator();
    // Cancel has no handler: choosing it only closes the popup.
    mnuTolerableRisk_->addAction(QStringLiteral("&Cancel"))->setObjectName(QStringLiteral("mnuTolerableRisk_Cancel"));

    mnuRiskValue_ = new QMenu(&window_);
    mnuRiskValue_->setObjectName(QStringLiteral("mnuRiskValue"));
    for (int i : {1, 2}) {
        QAction* entry =
            mnuRiskValue_->addAction(i == 1 ? QStringLiteral("&Eliminate Risk") : QStringLiteral("&Reinstate Risk"));
        entry->setObjectName(QStringLiteral("mnuRiskValue_Set(%1)").arg(i));
        // Entries keep the buttons' numbering, 1 for Eliminate and 2 for Reinstate, so one index
        // serves both.
        connect(entry, &QAction::triggered, this, [this, i] { ApplyRiskValueChoice(i); });
        mnuRiskValueSet_[size_t(i)] = entry;
    }
    mnuRiskValue_->addSeparator();
    mnuRiskValueCancel_ = mnuRiskValue_->addAction(QStringLiteral("&Cancel"));
    mnuRiskValueCancel_->setObjectName(QStringLiteral("mnuRiskValue_Cancel"));
}

void RiskDetailsPanel::Initialise()
{
    // Stretches the amount label across the tab widget's actual width, leaving 80 twips free at
    // each side; x is 80 minus the page offset.
    lblLeftToSpend_->setGeometry(Px(80 - kPageLeftTwips), lblLeftToSpend_->y(), Px(Tw(tabRiskDetails_->width()) - 160),
                                 lblLeftToSpend_->height());
    updownWeight_->setMaximum(9999);
    // The dropdowns are filled before any risk is shown; the first page is then selected and its
    // visibility rule is applied directly.
    PopulateEmployeesDropdown();
    tabRiskDetails_->setCurrentIndex(0);
    FireTabRiskDetailsClick();
}

// D is the height available to the tab container in twips and E the extra height beyond the
// design. The notes box takes all of E and each costs notes box half: E = 600 makes the notes 885
// twips high and each costs box 1520. With an odd E, one twip is lost to integer division.
void RiskDetailsPanel::Layout(int D, int E)
{
    // The amount label keeps to the bottom of the container: measured from our own tab strip.
    const int pageTop = Tw(tabRiskDetails_->tabBar()->sizeHint().height());
    // The label's bottom stays 80 twips above D; the tab bar's height is subtracted because page
    // coordinates start below it.
    lblLeftToSpend_->move(lblLeftToSpend_->x(), Px(D - 80 - kLabelHeight - pageTop));

    const int notesHeight = kNotesHeight + E;
    PlaceOnTab(txtNotes_, 120, kNotesTop, 3255, notesHeight);
    // The due date row and the references button follow the notes box, so they move down by all of
    // E.
    const int B = kNotesTop + notesHeight;
    PlaceOnTab(lblDueDate_, 120, B + 100, 1695, kLabelHeight);
    PlaceOnTab(txtDueDate_, 1920, B + 60, 1455, kDueDateHeight);
    PlaceOnTab(cmdEditReferences_, 120, B + 60 + kDueDateHeight + 80, 3250, 440);

    const int C = kCostsHeight + E / 2;
    PlaceOnTab(txtBudgetText_, 120, kBudgetTextTop, 3255, C);
    // Each value box starts 40 twips below its notes box, and its total label 40 below that; with
    // E = 600 the budget box is at 2160 and the actual label at 2485.
    const int budgetTop = kBudgetTextTop + C + 40;
    PlaceOnTab(txtBudgetValue_, 2040, budgetTop, 1335, kValueBoxHeight);
    PlaceOnTab(lblCostsAreTotals_[0], 120, budgetTop + 40, 1815, kLabelHeight);
    const int actualLabelTop = budgetTop + kValueBoxHeight + 40;
    PlaceOnTab(lblActual_, 120, actualLabelTop, 3015, kLabelHeight);
    const int actualTextTop = actualLabelTop + kLabelHeight;
    PlaceOnTab(txtActualText_, 120, actualTextTop, 3255, C);
    const int actualTop = actualTextTop + C + 40;
    PlaceOnTab(txtActualValue_, 2040, actualTop, 1335, kValueBoxHeight);
    PlaceOnTab(lblCostsAreTotals_[1], 120, actualTop + 40, 1815, kLabelHeight);
}

// ---------------------------------------------------------------- display

void RiskDetailsPanel::ShowFirstStage(const Risk& risk, int value, int tolerable, bool isTop, bool isLeaf)
{
    // Weight is a share among siblings, so the top risk, which has none, hides the four weight
    // controls.
    for (QWidget* widget : {static_cast<QWidget*>(lblWeight_), static_cast<QWidget*>(txtWeight_),
                            static_cast<QWidget*>(updownWeight_), static_cast<QWidget*>(lblWeightPercent_)})
        widget->setVisible(!isTop);
    ElidedTitle::Set(frameRiskDetails_, OneLineText(risk.Name()));
    txtNature_->setPlainText(NotesForEditor(risk.Nature()));
    ShowRiskBars(value, tolerable);
    updownWeight_->setValue(risk.Weight());
    txtWeight_->setText(QString::number(risk.Weight()));
    ShowWeightPercentage(risk);
    txtNotes_->setPlainText(NotesForEditor(risk.RiskManagementNotes()));
    txtBudgetText_->setPlainText(NotesForEditor(risk.BudgetText()));
    txtActualText_->setPlainText(NotesForEditor(risk.ActualText()));

    // Only a leaf holds its own budget and actual; a branch's boxes are read-only, coloured as
    // locked, and show totals.
    for (QLineEdit* box : {txtBudgetValue_, txtActualValue_}) {
        box->setReadOnly(!isLeaf);
        ShowLockedColour(box, !isLeaf);
    }
    for (QLabel* label : lblCostsAreTotals_)
        label->setVisible(!isLeaf);
    // A branch's totals walk the branch once for both boxes and the amount label.
    const double budget = isLeaf ? risk.BudgetValue : risk.CalculateBudget();
    const double actual = isLeaf ? risk.ActualValue : risk.CalculateActual();
    txtBudgetValue_->setText(MoneyText(budget));
    txtActualValue_->setText(MoneyText(actual));
    // Caches the amount left for ShowSecondStage, so a branch is walked once per display; e.g.
    // budget 1000 and actual 250 leave 750.
    totalsRisk_ = &risk;
    totalsLeft_ = budget - actual;

    const QString dueDate = risk.GetDueDate();
    txtDueDate_->setText(dueDate);
    // The due date label and box are styled against today's date from the app clock.
    ShowDueDateState(dueDate, lblDueDate_, txtDueDate_, app_.clock.Today());
}

void RiskDetailsPanel::ShowSecondStage(const Risk& risk, int value, int tolerable, bool isTop, bool isLeaf)
{
    // The cache counts only for the risk that ShowFirstStage just filled; any other risk is
    // totalled afresh. Clearing the cache afterwards stops a later call for the same risk from
    // using stale totals.
    if (totalsRisk_ == &risk)
        ShowAmountLeft(totalsLeft_, lblLeftToSpend_, app_.settings.CurrencySymbol);
    else
        ShowAmountLeftToSpend(risk);
    totalsRisk_ = nullptr;
    ShowRiskManagers(risk);
    for (int i : {1, 2})
        optIs100PerCentRisk_[size_t(i)]->setVisible(isLeaf && !isTop);
    for (QWidget* widget : {static_cast<QWidget*>(lblTolerable_), static_cast<QWidget*>(txtTolerable_),
                            static_cast<QWidget*>(updownTolerable_)})
        widget->setVisible(isTop || !isLeaf);

    const bool overdue = IsOverdueFor(risk, value, app_.clock.Today());
    // 0 is below tolerable, 1 above and overdue, 2 above: tolerable 30 against value 40, not
    // overdue, shows picture 2; tolerable 40 against value 40 shows picture 0.
    const int shown = tolerable >= value ? 0 : (overdue ? 1 : 2);
    for (int i = 0; i < 3; ++i)
        imgRisk_[size_t(i)]->setVisible(i == shown);

    updownTolerable_->setValue(tolerable);
    txtTolerable_->setText(Percent(tolerable));
    if (isLeaf) {
        // For a leaf, the button for the current state is checked and its menu entry disabled: a
        // 100% risk gives K = 2 (Reinstate), any other risk K = 1 (Eliminate).
        const int K = risk.Is100PerCentRisk() ? 2 : 1;
        optIs100PerCentRisk_[size_t(K)]->setChecked(true);
        mnuRiskValueSet_[size_t(K)]->setEnabled(false);
    }
    // Clears the window's UpdatingPanel flag as the last step of a display.
    window_.UpdatingPanel = false;
}

void RiskDetailsPanel::EnableRiskValueMenu(bool enabled)
{
    // Enables the menu and its Cancel together, and re-enables both set entries, either of which
    // ShowSecondStage may have disabled.
    mnuRiskValue_->setEnabled(enabled);
    mnuRiskValueCancel_->setEnabled(enabled);
    mnuRiskValueSet_[1]->setEnabled(true);
    mnuRiskValueSet_[2]->setEnabled(true);
}

void RiskDetailsPanel::ShowRiskBars(int value, int tolerable)
{
    // The bar width is value percent of 1920 twips in integer arithmetic: 50 gives 960 twips and
    // 33 gives 633; the tolerable bar is sized the same way.
    shapeRisk_->resize(Px(value * kBarWidth / 100), shapeRisk_->height());
    lblRiskValue_->setText(Percent(value));
    shapeTolerabelRisk_->resize(Px(tolerable * kBarWidth / 100), shapeTolerabelRisk_->height());
    lblTolerbleRisk_->setText(Percent(tolerable));
    // The tolerable box is set here too, so a bar update keeps it in step.
    txtTolerable_->setText(Percent(tolerable));
    // The bars are pictures: a screen reader says what they show.
    const QString bars = QStringLiteral("Risk value %1, tolerable %2").arg(Percent(value), Percent(tolerable));
    DescribePicture(lblRiskInset_, QStringLiteral("Risk value bar"), bars);
    DescribePicture(lblTolerableRiskInset_, QStringLiteral("Tolerable risk bar"), bars);
}

void RiskDetailsPanel::ShowWeightPercentage(const Risk& risk)
{
    lblWeightPercent_->setText(Percent(risk.WeightPercentage()));
    // The share stands beside the box with no label of its own: the box tells it.
    const QString share = lblWeightPercent_->text() + QStringLiteral(" of the weight among its siblings");
    // The description is set only when its text differs from the current one.
    if (txtWeight_->accessibleDescription() != share)
        txtWeight_->setAccessibleDescription(share);
}

void RiskDetailsPanel::ShowRiskStatusIcon(const Risk& risk)
{
    // Same choice as ShowSecondStage, but using the model's current value as a double and the
    // risk's own tolerable level: tolerable 40 against value 40.5 counts as above tolerable.
    const double value = window_.Model().RiskValue(risk);
    int shown = 2;
    if (risk.TolerableRisk() >= value)
        shown = 0;
    else if (IsOverdueFor(risk, value, app_.clock.Today()))
        shown = 1;
    for (int i = 0; i < 3; ++i)
        imgRisk_[size_t(i)]->setVisible(i == shown);
}

void RiskDetailsPanel::ShowAmountLeftToSpend(const Risk& risk)
{
    ShowAmountLeft(risk.CalculateAmountLeft(), lblLeftToSpend_, app_.settings.CurrencySymbol);
}

void RiskDetailsPanel::ShowRiskManagers(const Risk& risk)
{
    for (int i : {1, 2}) {
        QComboBox* list = cboManager_[size_t(i)];
        SelectListItem(list, risk.Manager(i));
        // An index below zero means no entry matched the risk's manager; the first entry is then
        // selected.
        if (list->currentIndex() < 0)
            list->setCurrentIndex(0);
    }
}

void RiskDetailsPanel::PopulateEmployeesDropdown()
{
    // The flag is raised while the lists are refilled and then restored to its earlier value, so a
    // refill during a display leaves it set.
    const bool updating = window_.UpdatingPanel;
    window_.UpdatingPanel = true;
    for (int i : {1, 2}) {
        cboManager_[size_t(i)]->update();
        FillManagerList(cboManager_[size_t(i)], app_.profile);
    }
    // The lists lost their choice with their entries.
    if (app_.SelectedRisk)
        ShowRiskManagers(*app_.SelectedRisk);
    window_.UpdatingPanel = updating;
}

void RiskDetailsPanel::FireTabRiskDetailsClick()
{
    // Tab 1 (Costs) shows the amount label; tab 0 shows the managers frame and both lists.
    const int T = tabRiskDetails_->currentIndex();
    lblLeftToSpend_->setVisible(T == 1);
    for (QWidget* widget : {static_cast<QWidget*>(frameManagers_), static_cast<QWidget*>(cboManager_[1]),
                            static_cast<QWidget*>(cboManager_[2])}) {
        widget->update();
        widget->setVisible(T == 0);
    }
}

} // namespace qrv
