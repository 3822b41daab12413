/*
 * Builds the report window, in which the user chooses how far below the selected risk to go,
 * optional selection criteria, the properties to include, a file name and the HTML or CSV type,
 * then writes the report. Initialise sets every control to its start state and calls the choice
 * handlers itself. Those handlers keep the criteria controls shown and enabled to match the
 * Include, criteria and comparison choices. Generate copies the property checks into
 * app_.settings.Flags, then GenerateReport checks the entries, stops at the first that fails, asks
 * for a title, marks the matching risks and runs the CSV or HTML writer.
 */
#include "frmReport.h"

#include "help/ContextHelp.h"
#include "help/MouseHelp.h"

#include "model/Profile.h"
#include "report/CsvReport.h"
#include "report/HtmlReport.h"
#include "report/ReportFiles.h"
#include "report/ReportSelection.h"
#include "state/AppContext.h"
#include "util/Dates.h"
#include "util/Files.h"
#include "util/TextRoutines.h"
#include "util/Twips.h"
#include "util/UpDownSpinner.h"
#include "util/UserPrompts.h"
#include "util/WebBrowser.h"
#include "util/ControlBuilders.h"
#include "util/KeyboardRoutines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace qrv {

namespace {

// Pairs of description and pattern separated by |; BrowseForReportFile picks a pair by number, the
// cboType_ index plus 1, so HTML is pair 1 and CSV pair 2.
const QString kReportFilter =
    QStringLiteral("HTML Files (*.html)|*.html|CSV Files (*.csv)|*.csv|All Files (*.*)|*.*");

// One caption per property flag: checkbox k shows entry k, and its state is read into and out of
// app_.settings.Flags[k].
const QString kPropertyCaptions[13] = {
    QStringLiteral("Definition"),     QStringLiteral("Weight"),          QStringLiteral("Tolerable Risk"),
    QStringLiteral("Due Date"),       QStringLiteral("Risk Management Notes"), QStringLiteral("Budget Notes"),
    QStringLiteral("Budget Value"),   QStringLiteral("Actual Notes"),    QStringLiteral("Actual Value"),
    QStringLiteral("Amount Left to Spend"), QStringLiteral("Managers"), QStringLiteral("References"),
    QStringLiteral("Subrisks")};

// Kept in the order of the comparison numbers: an entry's index in cboComparison_ is what
// UpdateComparisonControls tests against CompareActiveDueBy, CompareGreater and
// CompareLessOrEqual, and what GenerateReport stores as criteria.Comparison.
const QString kComparisons[ComparisonCount] = {
    QStringLiteral("No check on risk value"),
    QStringLiteral("Overdue risks"),
    QStringLiteral("Risks less than or equal to tolerance"),
    QStringLiteral("Risks greater than tolerance"),
    QStringLiteral("Active risks due on or before..."),
    QStringLiteral("Risks greater than..."),
    QStringLiteral("Risks greater than or equal to..."),
    QStringLiteral("Risks less than..."),
    QStringLiteral("Risks less than or equal to...")};

// Names a new control and places it in twips, then hands back the same pointer with its own type
// so that callers can store it straight away.
template <typename Widget>
Widget* Place(Widget* widget, const QString& name, int left, int top, int width, int height)
{
    widget->setObjectName(name);
    PlaceTwips(widget, left, top, width, height);
    return widget;
}

QGroupBox* MakeFrame(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                     int height)
{
    return Place(new QGroupBox(caption, parent), name, left, top, width, height);
}

QLineEdit* MakeTextBox(QWidget* parent, const QString& name, int left, int top, int width, int height)
{
    QLineEdit* box = Place(new QLineEdit(parent), name, left, top, width, height);
    SelectAllOnFocus(box);
    return box;
}

QComboBox* MakeDropDown(QWidget* parent, const QString& name, int left, int top, int width, int height)
{
    return Place(new QComboBox(parent), name, left, top, width, height);
}

QLabel* PlaceLabel(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                   int height)
{
    QLabel* label = MakeLabel(parent, name, caption);
    PlaceTwips(label, left, top, width, height);
    return label;
}

// The extension that the other report type uses, or none.
QString SwitchExtension(const QString& name, int type)
{
    // Type 1 is CSV: "report.html" becomes "report.csv", "notes.txt" becomes "notes.txt.csv", and
    // "report.CSV" stays as it is; type 0 turns "a.csv" into "a.html". A name shorter than the
    // extension being replaced, the empty name among them, comes back unchanged.
    const QString newExtension = type == 1 ? QStringLiteral(".csv") : QStringLiteral(".html");
    const QString oldExtension = type == 1 ? QStringLiteral(".html") : QStringLiteral(".csv");
    if (name.endsWith(newExtension, Qt::CaseInsensitive) || name.size() < oldExtension.size())
        return name;
    QString changed = name;
    if (changed.endsWith(oldExtension, Qt::CaseInsensitive))
        changed.chop(oldExtension.size());
    return changed + newExtension;
}

} // namespace

// Reads a number as the user's locale writes it and falls back to the C locale, so a point as
// decimal separator is also accepted. Spaces around it are ignored, infinity and NaN count as
// failures, and value is only changed on success.
bool ReadBoxNumber(const QString& text, double& value)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    double read = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        read = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

frmReport::frmReport(AppContext& app, QWidget* parent)
    : QDialog(parent, FixedDialogFlags),
      app_(app)
{
    setObjectName(QStringLiteral("frmReport"));
    // The window's design font (MS Sans Serif 8) in its metric-compatible free form.
    setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    setFixedSize(Px(10425), Px(5415));

    Frame1_ = MakeFrame(this, QStringLiteral("Frame1"), QStringLiteral("Include"), 120, 0, 4935, 1575);
    const QString includeCaptions[4] = {QStringLiteral("All subrisks"), QStringLiteral("Immediate subrisks"),
                                        QStringLiteral("This risk only"), QStringLiteral("Risks down to")};
    const int includeWidths[4] = {1815, 1935, 1935, 1455};
    for (int i = 0; i < 4; ++i) {
        optInclude_[i] = Place(new QRadioButton(includeCaptions[i], Frame1_), ControlArrayName("optInclude", i), 240,
                               360 + 240 * i, includeWidths[i], 255);
        // By mouse or keyboard (arrows move the choice without a click).
        connect(optInclude_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // toggled also fires for the button that is turned off; only the one turned on calls
            // OnIncludeChosen, so the handler runs once for each change.
            if (on)
                OnIncludeChosen(i);
        });
    }
    // Only shows the level count: it changes through the spinner's Stepped signal, never by
    // typing.
    txtLevels_ = Place(new QLineEdit(Frame1_), QStringLiteral("txtLevels"), 1600, 1050, 375, 285);
    txtLevels_->setReadOnly(true);
    txtLevels_->setAccessibleName(QStringLiteral("Levels"));
    txtLevels_->setAlignment(Qt::AlignRight);
    txtLevels_->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
    updownLevels_ = Place(new UpDownSpinner(Frame1_), QStringLiteral("updownLevels"), 1980, 1050, 240, 285);
    // Between 1 and 20 levels; Depth returns this value for the fourth Include choice.
    updownLevels_->setRange(1, 20);
    updownLevels_->setSingleStep(1);
    // The box beside it is read-only: the arrows themselves take the keyboard.
    updownLevels_->TakeKeyboard();
    updownLevels_->setAccessibleName(QStringLiteral("Change levels"));
    connect(updownLevels_, &UpDownSpinner::Stepped, this, &frmReport::OnLevelsStepped);
    lblLevels_ = PlaceLabel(Frame1_, QStringLiteral("lblLevels"), QStringLiteral("levels"), 2280, 1090, 615, 255);

    frameSelection_ =
        MakeFrame(this, QStringLiteral("frameSelection"), QStringLiteral("Selection Criteria"), 120, 1680, 4935, 1935);
    const QString criteriaCaptions[2] = {QStringLiteral("Include all risks"),
                                         QStringLiteral("Select risks which match the following criteria...")};
    for (int i = 0; i < 2; ++i) {
        optCriteria_[i] = Place(new QRadioButton(criteriaCaptions[i], frameSelection_),
                                ControlArrayName("optCriteria", i), 240, 240 + 240 * i, 4215, 255);
        connect(optCriteria_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                OnCriteriaChosen(i);
        });
    }
    // Element 0 carries the name lblManager(1) and element 1 the name lblManager(2); the same
    // holds for cboManager_.
    lblManager_[0] = PlaceLabel(frameSelection_, ControlArrayName("lblManager", 1), QStringLiteral("Primary Manager:"),
                                240, 840, 1575, 255);
    lblManager_[1] = PlaceLabel(frameSelection_, ControlArrayName("lblManager", 2),
                                QStringLiteral("Secondary Manager:"), 2640, 840, 1935, 255);
    cboManager_[0] = MakeDropDown(frameSelection_, ControlArrayName("cboManager", 1), 240, 1080, 2295, 315);
    cboManager_[1] = MakeDropDown(frameSelection_, ControlArrayName("cboManager", 2), 2640, 1080, 2175, 315);
    cboComparison_ = MakeDropDown(frameSelection_, QStringLiteral("cboComparison"), 240, 1440, 3375, 315);
    for (const QString& text : kComparisons)
        cboComparison_->addItem(text);
    connect(cboComparison_, &QComboBox::currentIndexChanged, this, [this] { UpdateComparisonControls(); });
    txtPercent_ = MakeTextBox(frameSelection_, QStringLiteral("txtPercent"), 3720, 1440, 495, 315);
    lblPercent_ = PlaceLabel(frameSelection_, QStringLiteral("lblPercent"), QStringLiteral("%"), 4245, 1480, 255, 255);
    // Shares its spot with txtPercent_ and lblPercent_; the chosen comparison decides in
    // UpdateComparisonControls which of them is shown.
    txtDate_ = MakeTextBox(frameSelection_, QStringLiteral("txtDate"), 3720, 1440, 1095, 315);
    // No caption names these three: they read as one sentence.
    cboComparison_->setAccessibleName(QStringLiteral("Risk value or due date check"));
    txtPercent_->setAccessibleName(QStringLiteral("Risk value in percent"));
    txtDate_->setAccessibleName(QStringLiteral("Due date"));

    QGroupBox* frameFile = MakeFrame(this, QStringLiteral("frameFile"), QStringLiteral("File"), 120, 3720, 4935, 1575);
    PlaceLabel(frameFile, QStringLiteral("lbl3"), QStringLiteral("Report Filename"), 120, 240, 4815, 255);
    txtFilename_ = MakeTextBox(frameFile, QStringLiteral("txtFilename"), 120, 480, 4695, 285);
    auto* cmdBrowse = Place(new QPushButton(QStringLiteral("&Browse..."), frameFile), QStringLiteral("cmdBrowse"),
                            3720, 765, 1095, 315);
    // With auto-default off, Browse does not take over Enter when it has the focus, so Enter keeps
    // pressing Generate; Close is set up the same way.
    cmdBrowse->setAutoDefault(false);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmReport::BrowseForReportFile);
    PlaceLabel(frameFile, QStringLiteral("Label1"), QStringLiteral("Save As File Type"), 120, 840, 2895, 255);
    cboType_ = MakeDropDown(frameFile, QStringLiteral("cboType"), 120, 1080, 3255, 315);
    cboType_->addItems({QStringLiteral("HTML (*.html)"), QStringLiteral("Comma-separated values (*.csv)")});
    // Changing the type switches the extension in the filename box at once.
    connect(cboType_, &QComboBox::currentIndexChanged, this, &frmReport::OnTypeChosen);

    QGroupBox* frameProperties =
        MakeFrame(this, QStringLiteral("frameProperties"), QStringLiteral("Properties"), 5160, 0, 2535, 5295);
    // Thirteen checkboxes, 300 twips apart, in the order of kPropertyCaptions.
    for (int k = 0; k < 13; ++k) {
        chkProperty_[k] = Place(new QCheckBox(kPropertyCaptions[k], frameProperties),
                                ControlArrayName("chkProperty", k), 240, 600 + 300 * k, 2175, 300);
    }

    // Filled by the mouse-over help.
    txtInfo_ = Place(new QPlainTextEdit(this), QStringLiteral("txtInfo"), 7800, 120, 2535, 4695);
    MakeHelpBox(txtInfo_);
    // Pointing at a control named by ReportHelpControls shows its help topic in txtInfo_.
    AttachMouseHelp(this, ReportHelpControls(), [box = txtInfo_](const QString& topic) { ShowReportHelp(box, topic); });

    auto* cmdPrint = Place(new QPushButton(QStringLiteral("&Generate"), this), QStringLiteral("cmdPrint"), 7800, 4920,
                           1215, 375);
    cmdPrint->setDefault(true);
    // The checks are copied into app_.settings.Flags before GenerateReport runs, so they stay
    // there even when one of its checks refuses the report.
    connect(cmdPrint, &QPushButton::clicked, this, [this] {
        ReadPropertyChecks();
        GenerateReport();
    });
    auto* cmdClose = Place(new QPushButton(QStringLiteral("&Close"), this), QStringLiteral("cmdClose"), 9120, 4920,
                           1215, 375);
    cmdClose->setAutoDefault(false);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void frmReport::Initialise()
{
    // All thirteen flags are set to true at every opening, so the checkboxes start fully ticked
    // rather than as last chosen.
    app_.settings.Flags = AllPropertyFlags(true);
    for (int k = 0; k < 13; ++k)
        SetChecked(chkProperty_[k], app_.settings.Flags[size_t(k)]);
    // Without a selected risk the title reads Report for ''.
    setWindowTitle(QStringLiteral("Report for '") + (app_.SelectedRisk ? app_.SelectedRisk->Name() : QString()) +
                   u'\'');
    FillManagerList(cboManager_[0]);
    FillManagerList(cboManager_[1]);
    txtFilename_->setText(DefaultReportPath(app_.paths.ReportsFolder(), app_.clock.Today()));
    // Two levels to start, with the read-only box and its label set to match the spinner.
    updownLevels_->setValue(2);
    txtLevels_->setText(QStringLiteral("2"));
    lblLevels_->setText(QStringLiteral("levels"));
    txtPercent_->setText(QStringLiteral("50"));
    // setChecked sends toggled only when the button was not checked yet, so on a repeated
    // Initialise the handler would not run; it is called directly as well.
    optInclude_[0]->setChecked(true);
    OnIncludeChosen(0);
    optCriteria_[0]->setChecked(true);
    OnCriteriaChosen(0);
    // The combo was already at entry 0 once the first item was added, so setCurrentIndex(0) sends
    // no signal and the controls are updated by hand.
    cboComparison_->setCurrentIndex(0);
    UpdateComparisonControls();
    // The type signal was connected after the items were added, so OnTypeChosen has not run for
    // entry 0 yet; calling it gives the default filename the .html extension.
    cboType_->setCurrentIndex(0);
    OnTypeChosen(0);
    // The comparison date starts as today, written by TodayText.
    txtDate_->setText(app_.TodayText());
}

// Employee names sorted without regard to case; the stable sort keeps names that differ only in
// case in the profile's order, and duplicates stay. NotSetManager comes first, and index -1 leaves
// the box showing no choice until the user picks one.
void frmReport::FillManagerList(QComboBox* list)
{
    QStringList names;
    for (const auto& employee : app_.profile.EmployeeList())
        names.append(employee->Name);
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    list->clear();
    list->addItem(NotSetManager);
    list->addItems(names);
    list->setCurrentIndex(-1);
}

void frmReport::ReadPropertyChecks()
{
    for (int k = 0; k < 13; ++k)
        app_.settings.Flags[size_t(k)] = IsChecked(chkProperty_[k]);
}

// Index 2, This risk only, hides the criteria controls and falls back to Include all risks, so a
// hidden criterion cannot filter out the single risk. Any other choice shows them again, and
// UpdateComparisonControls then hides the percent box and label again unless the comparison needs
// them.
void frmReport::OnIncludeChosen(int index)
{
    const bool shown = index != 2;
    for (QWidget* control : {static_cast<QWidget*>(optCriteria_[0]), static_cast<QWidget*>(optCriteria_[1]),
                             static_cast<QWidget*>(lblManager_[0]), static_cast<QWidget*>(lblManager_[1]),
                             static_cast<QWidget*>(cboManager_[0]), static_cast<QWidget*>(cboManager_[1]),
                             static_cast<QWidget*>(cboComparison_), static_cast<QWidget*>(txtPercent_),
                             static_cast<QWidget*>(lblPercent_)})
        control->setVisible(shown);
    if (!shown) {
        optCriteria_[0]->setChecked(true);
        OnCriteriaChosen(0);
    }
    UpdateComparisonControls();
}

// Index 1 enables the manager and comparison controls and puts the focus on the primary manager;
// index 0 disables them and hides the percent and date boxes. txtDate_ is not in the list because
// UpdateComparisonControls enables it when the date comparison is chosen.
void frmReport::OnCriteriaChosen(int index)
{
    const bool enabled = index == 1;
    for (QWidget* control : {static_cast<QWidget*>(lblManager_[0]), static_cast<QWidget*>(lblManager_[1]),
                             static_cast<QWidget*>(cboManager_[0]), static_cast<QWidget*>(cboManager_[1]),
                             static_cast<QWidget*>(cboComparison_), static_cast<QWidget*>(txtPercent_)})
        control->setEnabled(enabled);
    if (enabled) {
        UpdateComparisonControls();
        cboManager_[0]->setFocus();
    } else {
        txtPercent_->hide();
        lblPercent_->hide();
        txtDate_->hide();
    }
}

void frmReport::UpdateComparisonControls()
{
    // With the order of kComparisons: "Active risks due on or before..." shows only the date box,
    // the four entries from "Risks greater than..." to "Risks less than or equal to..." show the
    // percent box and %, and the first four entries show neither.
    const int entry = cboComparison_->currentIndex();
    if (cboComparison_->isEnabled()) {
        const bool date = entry == CompareActiveDueBy;
        const bool percent = entry >= CompareGreater && entry <= CompareLessOrEqual;
        txtDate_->setVisible(date);
        txtDate_->setEnabled(date);
        txtPercent_->setVisible(percent);
        lblPercent_->setVisible(percent);
        txtPercent_->setEnabled(percent);
    } else {
        // A disabled comparison hides and disables both boxes, whatever entry is chosen.
        txtDate_->hide();
        txtPercent_->hide();
        lblPercent_->hide();
        txtDate_->setEnabled(false);
        txtPercent_->setEnabled(false);
    }
}

void frmReport::OnLevelsStepped(int value)
{
    txtLevels_->setText(QString::number(value));
    // 1 gives "level", any other value "levels".
    lblLevels_->setText(value == 1 ? QStringLiteral("level") : QStringLiteral("levels"));
}

void frmReport::OnTypeChosen(int index)
{
    txtFilename_->setText(SwitchExtension(txtFilename_->text(), index));
}

void frmReport::BrowseForReportFile()
{
    // The filter pair offered first matches the chosen type; a cancelled dialog gives an empty
    // path, and then the box keeps its text.
    const QString path = app_.prompts.ShowSaveFileDialog(QStringLiteral("Select the Report Filename"),
                                                         txtFilename_->text(), kReportFilter,
                                                         cboType_->currentIndex() + 1);
    if (path.isEmpty())
        return;
    txtFilename_->setFocus();
    txtFilename_->setText(path);
    SelectAllText(txtFilename_);
}

// -1 for all subrisks, 1 for immediate subrisks, 0 for this risk only, otherwise the spinner's 1
// to 20.
int frmReport::Depth() const
{
    if (optInclude_[0]->isChecked())
        return -1;
    if (optInclude_[1]->isChecked())
        return 1;
    if (optInclude_[2]->isChecked())
        return 0;
    return updownLevels_->value();
}

void frmReport::Refuse(QWidget* box, const QString& message, bool select)
{
    // The focus moves to the box before the message, so once the message is closed the user is in
    // the box to correct it; select also marks its whole text.
    box->setFocus();
    if (select)
        SelectAllText(box);
    app_.prompts.ShowMessage(message);
}

void frmReport::GenerateReport()
{
    const QString path = txtFilename_->text();
    if (path.isEmpty()) {
        Refuse(txtFilename_, QStringLiteral("Please enter a filename"));
        return;
    }
    // The report may not be written over the open profile's own file; the name is selected for
    // retyping.
    if (IsSameFile(path, app_.profile.CurrentProfileFile)) {
        Refuse(txtFilename_, OpenProfileFileMessage(path), true);
        return;
    }
    ReportCriteria criteria;
    criteria.Depth = Depth();
    if (optCriteria_[1]->isChecked()) {
        criteria.ByCriteria = true;
        criteria.Manager1 = GetListSelection(cboManager_[0]);
        criteria.Manager2 = GetListSelection(cboManager_[1]);
        // An index of -1, no entry chosen, counts as entry 0, No check on risk value.
        criteria.Comparison = std::max(0, cboComparison_->currentIndex());
        if (criteria.Comparison == CompareActiveDueBy) {
            QDate date;
            if (txtDate_->text().isEmpty()) {
                Refuse(txtDate_, QStringLiteral("Please enter a comparison date"));
                return;
            }
            if (!ParseDate(txtDate_->text(), date)) {
                Refuse(txtDate_, QStringLiteral("The comparison date is invalid"), true);
                return;
            }
            // Only once ParseDate has accepted it is the date kept, as the text typed.
            criteria.ComparisonDate = txtDate_->text();
        } else if (criteria.Comparison >= CompareGreater) {
            double percent = 0;
            // The number is rounded down and must lie between -32768 and 32767: 50.7 gives 50,
            // -0.5 gives -1, and 40000 is refused.
            if (!ReadBoxNumber(txtPercent_->text(), percent) || std::floor(percent) < -32768 ||
                std::floor(percent) > 32767) {
                // Enabled first, because a disabled box cannot take the focus that Refuse gives
                // it.
                txtPercent_->setEnabled(true);
                Refuse(txtPercent_, QStringLiteral("Please enter a number for the risk comparison"));
                return;
            }
            criteria.Percent = int(std::floor(percent));
        }
    }
    Risk* reportRisk = app_.SelectedRisk;
    // Without a selected risk nothing is written and no message is shown.
    if (!reportRisk)
        return;
    const QString title = app_.prompts.InputString(QStringLiteral("Please enter a title for this report"),
                                                   QStringLiteral("Risk '") + reportRisk->FullName() + u'\'');
    // An empty title ends without writing.
    if (title.isEmpty())
        return;
    // A link counts as a file, also one that points nowhere: writing would create its target.
    if (PathIsTaken(path) && !app_.prompts.AskYesNo(OverwriteQuestion(path))) {
        // After No, the filename is selected, ready for another name.
        txtFilename_->setFocus();
        SelectAllText(txtFilename_);
        return;
    }
    // The default Reports folder is made on first use.
    if (QFileInfo(path).absolutePath() == QFileInfo(app_.paths.ReportsFolder()).absoluteFilePath())
        QDir().mkpath(app_.paths.ReportsFolder());

    // The risks are marked by the criteria and today's date before either writer runs.
    MarkReportRisks(*reportRisk, criteria, app_.clock.Today());
    const bool csv = cboType_->currentIndex() == 1;
    QString error;
    if (csv) {
        // The CSV writer gets only the property flags; the title, criteria and other options go
        // into the HTML report alone.
        error = WriteCsvReport(path, *reportRisk, app_.settings.Flags);
    } else {
        HtmlReportOptions options;
        options.Title = title;
        options.Criteria = criteria;
        options.Flags = app_.settings.Flags;
        options.CurrencySymbol = app_.settings.CurrencySymbol;
        // The decimal point follows the user's locale.
        options.DecimalPoint = QLocale().decimalPoint();
        options.GeneratedAt = app_.clock.DateAndTime();
        error = WriteHtmlReport(path, *reportRisk, options);
    }
    // A non-empty text from the writer is its error, and nothing after it runs.
    if (!error.isEmpty()) {
        app_.prompts.ShowMessage(error);
        return;
    }
    // Only the HTML report is offered for viewing, in the browser set in the settings.
    if (csv) {
        app_.prompts.ShowMessage(QStringLiteral("The text report has been generated"));
    } else if (app_.prompts.AskYesNo(
                   QStringLiteral("The report has been generated. Would you like to view it now?"))) {
        OpenInWebBrowser(app_.prompts, app_.settings.WebBrowserPath, path);
    }
}

} // namespace qrv
