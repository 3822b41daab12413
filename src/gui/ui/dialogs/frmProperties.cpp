/*
 * Builds the read-only Summary Information window for one risk and can print it. The constructor
 * lays out named boxes with the local helpers, and Initialise finds each box again by its object
 * name and fills it from the Risk, so each name used there must match one given in the
 * constructor. ShowSummaryWindow builds, fills, places and runs the window modally. PrintSummary
 * recolours the window black on white, hides its buttons, prints it and closes it.
 */
#include "frmProperties.h"

#include "state/AppContext.h"
#include "edit/RiskEditRoutines.h"
#include "util/TextRoutines.h"
#include "util/Twips.h"
#include "util/UserPrompts.h"
#include "util/ControlBuilders.h"
#include "util/WindowPlacement.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qrv {

namespace {

// Gives a box the background colour of a button, so read-only values stand apart from boxes meant
// for typing.
void ReadOnlyLook(QWidget* box)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    box->setPalette(palette);
}

// A one-line value box that shows text but takes no edits, has no frame and uses the button
// background from ReadOnlyLook.
QLineEdit* AddValueBox(QWidget* parent, const QString& name, QRect twips)
{
    QLineEdit* box = AddTextBox(parent, name, twips);
    box->setReadOnly(true);
    box->setFrame(false);
    // Tab reaches every value, so a screen reader reads each with its label.
    box->setFocusPolicy(Qt::StrongFocus);
    ReadOnlyLook(box);
    return box;
}

// The multi-line form of AddValueBox; with setTabChangesFocus, Tab leaves the area instead of
// being kept by it, so the Tab order runs through the text areas as it does through the one-line
// boxes.
QPlainTextEdit* AddTextArea(QWidget* parent, const QString& name, QRect twips)
{
    QPlainTextEdit* box = AddMultiLineBox(parent, name, twips);
    box->setReadOnly(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setFocusPolicy(Qt::StrongFocus);
    box->setTabChangesFocus(true);
    ReadOnlyLook(box);
    return box;
}

// Right-aligned, so each caption ends right next to the value box on its right.
void AddRightLabel(QWidget* parent, const QString& name, const QString& caption, QRect twips)
{
    AddLabel(parent, name, caption, twips)->setAlignment(Qt::AlignRight | Qt::AlignTop);
}

// A flat coloured strip whose position and width come from twips and whose height is in pixels,
// because the twip rectangles passed in have a height of 0 and would give no visible line.
void AddLine(QWidget* parent, const QString& name, const QColor& colour, QRect twips, int pixels)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    line->setGeometry(Px(twips.x()), Px(twips.y()), Px(twips.width()), pixels);
}

// Used for the managers and the notes, so an empty value reads as (None) instead of a blank box.
QString OrNone(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("(None)") : text;
}

} // namespace

frmProperties::frmProperties(AppContext& app, QWidget* parent) : QDialog(parent), app_(app)
{
    MakeFixedDialog(this, QStringLiteral("frmProperties"), QStringLiteral("Properties"), 5880, 6585);
    // The caption stays; a screen reader also hears what the window is, as the menu calls it.
    setAccessibleDescription(QStringLiteral("Summary Information"));

    QGroupBox* framePath = AddFrame(this, QStringLiteral("framePath"), QStringLiteral("Path"), QRect(120, 0, 5655, 1095));
    // The path area shows the risk's full name in bold.
    QPlainTextEdit* name = AddTextArea(framePath, QStringLiteral("txtName"), QRect(120, 240, 5415, 765));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    QGroupBox* frameDefinition =
        AddFrame(this, QStringLiteral("frameDefinition"), QStringLiteral("Definition"), QRect(120, 1200, 5655, 1095));
    AddTextArea(frameDefinition, QStringLiteral("txtNature"), QRect(120, 240, 5415, 765));

    // Two columns of label and value pairs, 240 twips apart: risk figures on the left, money
    // figures from 2520 twips on the right.
    AddRightLabel(this, QStringLiteral("Label1"), QStringLiteral("Risk Value:"), QRect(120, 2520, 1815, 255));
    AddValueBox(this, QStringLiteral("txtRisk"), QRect(2040, 2520, 855, 285));
    AddRightLabel(this, QStringLiteral("lblTolerableRisk"), QStringLiteral("Tolerable Risk:"), QRect(120, 2760, 1815, 255));
    AddValueBox(this, QStringLiteral("txtTolerableRisk"), QRect(2040, 2760, 855, 285));
    AddRightLabel(this, QStringLiteral("Label4"), QStringLiteral("Weight:"), QRect(120, 3000, 1815, 255));
    AddValueBox(this, QStringLiteral("txtWeight"), QRect(2040, 3000, 855, 285));
    AddRightLabel(this, QStringLiteral("Label6"), QStringLiteral("Contributory Risk:"), QRect(120, 3240, 1815, 255));
    AddValueBox(this, QStringLiteral("txtContributoryRisk"), QRect(2040, 3240, 855, 285));
    AddRightLabel(this, QStringLiteral("Label7"), QStringLiteral("Budgetted Cost:"), QRect(2520, 2640, 1815, 255));
    AddValueBox(this, QStringLiteral("txtBudget"), QRect(4440, 2640, 1215, 285));
    AddRightLabel(this, QStringLiteral("Label8"), QStringLiteral("Actual Spent:"), QRect(2520, 2880, 1815, 255));
    AddValueBox(this, QStringLiteral("txtActual"), QRect(4440, 2880, 1215, 285));
    AddRightLabel(this, QStringLiteral("Label9"), QStringLiteral("Balance To Spend:"), QRect(2520, 3120, 1815, 255));
    AddValueBox(this, QStringLiteral("txtToSpend"), QRect(4440, 3120, 1215, 285));

    // An etched separator: a grey line with a white one below it.
    AddLine(this, ControlArrayName("Line1", 1), QColor(128, 128, 128), QRect(120, 3705, 5569, 0), 1);
    // PrintSummary recognises the two strips by these names, Line1(1) and Line1(0), and leaves
    // their colours alone.
    AddLine(this, ControlArrayName("Line1", 0), Qt::white, QRect(135, 3720, 5549, 0), 2);

    AddRightLabel(this, QStringLiteral("Label2"), QStringLiteral("Primary Manager:"), QRect(120, 3960, 1815, 255));
    AddValueBox(this, QStringLiteral("txtManager1"), QRect(2040, 3960, 3495, 285));
    AddRightLabel(this, QStringLiteral("Label3"), QStringLiteral("Secondary Manager:"), QRect(120, 4200, 1815, 255));
    AddValueBox(this, QStringLiteral("txtManager2"), QRect(2040, 4200, 3495, 285));
    QGroupBox* frameNotes = AddFrame(this, QStringLiteral("frameNotes"), QStringLiteral("Risk Management Notes"),
                                     QRect(120, 4560, 5655, 1455));
    AddTextArea(frameNotes, QStringLiteral("txtNotes"), QRect(120, 240, 5415, 1125));

    cmdPrint_ = AddButton(this, QStringLiteral("cmdPrint"), QStringLiteral("&Print"), QRect(1440, 6120, 1335, 375));
    connect(cmdPrint_, &QPushButton::clicked, this, &frmProperties::PrintSummary);
    cmdClose_ = AddButton(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"), QRect(3120, 6120, 1335, 375));
    cmdClose_->setDefault(true);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::accept); // Escape closes too
}

void frmProperties::Initialise(const Risk& risk)
{
    // Looks the name up as a one-line box first, then as a text area; a name that matches neither
    // is passed over without any message.
    auto set = [this](const char* name, const QString& text) {
        if (auto* line = findChild<QLineEdit*>(QString::fromLatin1(name)))
            line->setText(text);
        else if (auto* area = findChild<QPlainTextEdit*>(QString::fromLatin1(name)))
            area->setPlainText(text);
    };
    // The currency symbol goes before each of the three money values.
    const QString& currency = app_.settings.CurrencySymbol;
    // The qint64 cast drops the fraction toward zero: 49.9 shows as 49%, and -0.5 as 0%.
    auto percent = [](double value) { return QString::number(qint64(value)) + u'%'; };
    set("txtName", risk.FullName());
    set("txtNature", FlattenLines(risk.Nature()));
    set("txtRisk", percent(risk.CalculateRisk()));
    set("txtTolerableRisk", risk.HasSubrisks() ? percent(risk.TolerableRisk()) : QStringLiteral("N/A"));
    set("txtWeight", QString::number(risk.Weight()));
    set("txtContributoryRisk",
        risk.ParentKey().isEmpty() ? QStringLiteral("N/A") : percent(risk.CalculateContributoryRisk()));
    set("txtBudget", currency + MoneyText(risk.CalculateBudget()));
    set("txtActual", currency + MoneyText(risk.CalculateActual()));
    set("txtToSpend", currency + MoneyText(risk.CalculateAmountLeft()));
    set("txtManager1", OrNone(risk.Manager(1)));
    set("txtManager2", OrNone(risk.Manager(2)));
    set("txtNotes", OrNone(FlattenLines(risk.RiskManagementNotes())));
    // The focus starts on Close, so Space as well as Enter closes the window at once.
    cmdClose_->setFocus();
}

void frmProperties::PrintSummary()
{
    // Hidden first, so the recolouring and the disappearing buttons are not seen on screen.
    hide();
    // Black on white whatever the desktop's colours, without the buttons.
    QPalette page = palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        page.setColor(role, Qt::white);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        page.setColor(role, Qt::black);
    setPalette(page);
    setAutoFillBackground(true);
    // Each child gets the same black-on-white palette, because a child with a palette of its own,
    // such as the value boxes from ReadOnlyLook, would otherwise keep its grey background on
    // paper.
    for (QWidget* child : findChildren<QWidget*>()) {
        // The separator keeps its grey and white strips, which a white background would otherwise
        // make invisible.
        if (child->objectName() == QStringLiteral("Line1(1)") || child->objectName() == QStringLiteral("Line1(0)"))
            continue;
        QPalette palette = child->palette();
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            palette.setColor(role, Qt::white);
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, Qt::black);
        child->setPalette(palette);
    }
    cmdClose_->hide();
    cmdPrint_->hide();
    // An empty string from PrintWindow means the window was printed; any other text is the reason
    // it was not.
    const QString error = app_.prompts.PrintWindow(*this);
    if (!error.isEmpty())
        app_.prompts.ShowMessage(QStringLiteral("Error: The summary could not be printed.") + LineBreak + error);
    // The window closes whether printing worked or not, so its print colours are never shown on
    // screen.
    accept();
}

void ShowSummaryWindow(AppContext& app, QWidget* parent)
{
    // Without a selected risk no window is built.
    if (!app.SelectedRisk) {
        app.prompts.ShowMessage(QStringLiteral("No risk is selected"));
        return;
    }
    frmProperties window(app, parent);
    // Filled before it is placed and shown.
    window.Initialise(*app.SelectedRisk);
    PositionForm(&window, 5);
    window.exec();
}

} // namespace qrv
