/*
 * Builds the Options window, copies the shared settings into its controls, and on OK checks,
 * stores and saves them. ShowOptionsDialog sets the order: construct, place, FillOptionsDialog,
 * then exec. Each control given a help topic shows that topic in the side box in two ways: when
 * the mouse enters or moves over it (eventFilter) and when it takes keyboard focus (MouseHelp).
 * ApplyOptions checks the undo levels before writing anything. It then writes every setting, saves
 * the file and calls the main window's optional actions so the change shows at once.
 */
#include "frmOptions.h"

#include "help/ContextHelp.h"

#include "app/AppSettings.h"
#include "edit/RiskEditRoutines.h"
#include "help/MouseHelp.h"
#include "state/AppContext.h"
#include "util/Twips.h"
#include "util/UpDownSpinner.h"
#include "util/UserPrompts.h"
#include "util/ControlBuilders.h"
#include "util/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

namespace qrv {

namespace {

// The path stored when the box is emptied.
QString DefaultWebBrowserPath()
{
    // A freshly constructed settings object supplies the built-in default path.
    return AppSettings().WebBrowserPath;
}

} // namespace

frmOptions::frmOptions(AppContext& app, OptionsActions actions, QWidget* parent)
    : QDialog(parent), app_(app), actions_(std::move(actions))
{
    MakeFixedDialog(this, QStringLiteral("frmOptions"), QStringLiteral("Options"), 7095, 5190);

    QGroupBox* general =
        AddFrame(this, QStringLiteral("frameGeneral"), QStringLiteral("General"), QRect(120, 0, 4215, 3405));
    chkAutoselect_ = AddCheckBox(general, QStringLiteral("chkAutoselect"),
                                 QStringLiteral("&Autoselect the risk under the mouse"), QRect(240, 360, 3735, 255));
    SetHelpTopic(chkAutoselect_, "Autoselect");
    chkAutosave_ = AddCheckBox(general, QStringLiteral("chkAutosave"), QStringLiteral("Autosave"), QRect(240, 720, 1095, 255));
    SetHelpTopic(chkAutosave_, "Autosave");
    updownAutosave_ = new UpDownSpinner(general);
    updownAutosave_->setAccessibleName(QStringLiteral("Autosave interval in minutes"));
    updownAutosave_->setObjectName(QStringLiteral("updownAutosave"));
    PlaceTwips(updownAutosave_, 1440, 700, 240, 285);
    // The interval runs from 1 to 60 minutes. A stored 0 means autosave is off, and the check box
    // shows that instead.
    updownAutosave_->setRange(1, 60);
    updownAutosave_->setSingleStep(1);
    // No text box beside it: the spinner itself takes the keys.
    updownAutosave_->TakeKeyboard();
    // Hidden with its label to match the unticked check box. The toggled handler below shows both
    // only while autosave is ticked.
    updownAutosave_->hide();
    SetHelpTopic(updownAutosave_, "Autosave");
    // Each step rewrites the label with the new interval.
    connect(updownAutosave_, &UpDownSpinner::Stepped, this, &frmOptions::UpdateAutosaveTime);
    lblAutosave_ = AddLabel(general, QStringLiteral("lblAutosave"), QStringLiteral("Every 5 Minutes"),
                            QRect(1760, 735, 2175, 255));
    lblAutosave_->hide();
    SetHelpTopic(lblAutosave_, "Autosave");
    connect(chkAutosave_, &QCheckBox::toggled, this, [this] {
        const bool ticked = IsChecked(chkAutosave_);
        updownAutosave_->setVisible(ticked);
        lblAutosave_->setVisible(ticked);
    });
    chkViewAnalysisSubriskTabs_ = AddCheckBox(general, QStringLiteral("chkViewAnalysisSubriskTabs"),
                                              QStringLiteral("&View subrisk analysis tabs"), QRect(240, 1080, 3735, 255));
    SetHelpTopic(chkViewAnalysisSubriskTabs_, "ViewTab");
    AddLabel(general, QStringLiteral("Label1"), QStringLiteral("Currency Separator:"), QRect(240, 1440, 1560, 255));
    cboCurrency_ = AddDropDownList(general, QStringLiteral("cboCurrency"), QRect(1800, 1380, 1095, 315));
    // Items follow the settings' currency list, so combo row i is currency index i + 1 in the
    // settings.
    cboCurrency_->addItems(app_.settings.CurrencyList);
    SetHelpTopic(AddLabel(general, QStringLiteral("Label2"), QStringLiteral("Web Browser Path"), QRect(240, 1800, 3735, 255)),
                 "WebBrowser");
    txtWebBrowser_ = AddTextBox(general, QStringLiteral("txtWebBrowser"), QRect(240, 2040, 3735, 285));
    SetHelpTopic(txtWebBrowser_, "WebBrowser");
    QPushButton* cmdBrowse =
        AddButton(general, QStringLiteral("cmdBrowse"), QStringLiteral("&Browse..."), QRect(2760, 2400, 1215, 375));
    SetHelpTopic(cmdBrowse, "WebBrowser");
    connect(cmdBrowse, &QPushButton::clicked, this, &frmOptions::BrowseForWebBrowser);
    // A row of its own below Browse..., which belongs to the path above it.
    QLabel* lblUndoLevels = AddLabel(general, QStringLiteral("lblUndoLevels"), QStringLiteral("&Undo levels:"),
                                     QRect(240, 2910, 1455, 255));
    SetHelpTopic(lblUndoLevels, "UndoLevels");
    txtUndoLevels_ = AddTextBox(general, QStringLiteral("txtUndoLevels"), QRect(1800, 2880, 855, 285));
    // Limits typing to six characters; ApplyOptions still checks the value itself.
    txtUndoLevels_->setMaxLength(6);
    // The &U mnemonic of the label moves focus to this text box.
    lblUndoLevels->setBuddy(txtUndoLevels_);
    SetHelpTopic(txtUndoLevels_, "UndoLevels");

    QGroupBox* confirmations = AddFrame(this, QStringLiteral("Frame2"), QStringLiteral("Ask for confirmation..."),
                                        QRect(120, 3510, 4215, 1575));
    SetHelpTopic(confirmations, "Confirmation");
    chkConfirmOnExit_ = AddCheckBox(confirmations, QStringLiteral("chkConfirmOnExit"), QStringLiteral("before &exiting"),
                                    QRect(240, 360, 3735, 255));
    chkConfirmOnDeleteRisk_ = AddCheckBox(confirmations, QStringLiteral("chkConfirmOnDeleteRisk"),
                                          QStringLiteral("before &deleting risks"), QRect(240, 720, 3735, 255));
    chkConfirmOnDeleteEmployee_ = AddCheckBox(confirmations, QStringLiteral("chkConfirmOnDeleteEmployee"),
                                              QStringLiteral("before deleting e&mployees"), QRect(240, 1080, 3735, 255));
    for (QCheckBox* box : {chkConfirmOnExit_, chkConfirmOnDeleteRisk_, chkConfirmOnDeleteEmployee_})
        SetHelpTopic(box, "Confirmation");

    txtInfo_ = AddHelpBox(this, QStringLiteral("txtInfo"), QRect(4440, 120, 2535, 4485));
    QPushButton* cmdOK = AddButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"), QRect(4440, 4710, 1215, 375));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::ApplyOptions);
    QPushButton* cmdCancel =
        AddButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), QRect(5760, 4710, 1215, 375));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject); // Escape too
}

void frmOptions::SetHelpTopic(QWidget* control, const char* topic)
{
    // The topic is kept on the control itself, so eventFilter can read it from any watched widget
    // without a lookup table.
    control->setProperty("qrvHelpTopic", QString::fromLatin1(topic));
    control->installEventFilter(this);
    // One MouseHelp serves all controls; it is made when the first topic is set.
    if (!focusHelp_)
        focusHelp_ = new MouseHelp(this);
    // The keyboard path: the topic shows when the control gets focus. The topic is held as its own
    // QString in the callback.
    focusHelp_->AddFocus(control, [this, topic = QString::fromLatin1(topic)] { SetInfo(topic); });
}

bool frmOptions::eventFilter(QObject* watched, QEvent* event)
{
    // Controls without the property pass through unchanged. Handling MouseMove as well as Enter
    // refreshes the box whenever the pointer moves over a control with a topic.
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        if (const QVariant topic = watched->property("qrvHelpTopic"); topic.isValid())
            SetInfo(topic.toString());
    }
    return QDialog::eventFilter(watched, event);
}

void frmOptions::SetInfo(const QString& sMessage)
{
    ShowOptionsHelp(txtInfo_, sMessage);
}

void frmOptions::FillOptionsDialog()
{
    const AppSettings& settings = app_.settings;
    txtWebBrowser_->setText(settings.WebBrowserPath);
    SetChecked(chkAutoselect_, settings.AutoSelect);
    // Autosave counts as on whenever the stored interval is positive.
    SetChecked(chkAutosave_, settings.AutosaveMinutes > 0);
    SetChecked(chkViewAnalysisSubriskTabs_, settings.ViewSubrisks);
    // The stored index is one-based: CurrencyIndex 1 selects row 0.
    cboCurrency_->setCurrentIndex(settings.CurrencyIndex - 1);
    // With autosave off the spinner still starts at 5, so ticking the box offers 5 minutes. With
    // 12 stored it shows 12.
    updownAutosave_->setValue(settings.AutosaveMinutes > 0 ? settings.AutosaveMinutes : 5);
    txtUndoLevels_->setText(QString::number(settings.UndoLevels));
    // Replaces the constructor's placeholder text with the loaded interval.
    UpdateAutosaveTime();
    SetChecked(chkConfirmOnExit_, settings.ConfirmOnExit);
    SetChecked(chkConfirmOnDeleteRisk_, settings.ConfirmOnDeleteRisk);
    SetChecked(chkConfirmOnDeleteEmployee_, settings.ConfirmOnDeleteEmployee);
}

void frmOptions::UpdateAutosaveTime()
{
    const int minutes = updownAutosave_->value();
    // Example: 1 gives "Every minute" and 7 gives "Every 7 minutes".
    lblAutosave_->setText(minutes == 1 ? QStringLiteral("Every minute")
                                       : QStringLiteral("Every ") + QString::number(minutes) + QStringLiteral(" minutes"));
}

void frmOptions::BrowseForWebBrowser()
{
    // Programs here have no ".exe": the chooser shows every file.
    const QString chosen = app_.prompts.ShowOpenFileDialog(QStringLiteral("Select Web Browser Application"),
                                                           txtWebBrowser_->text(), QStringLiteral("Programs (*)|*"), 1);
    // Empty means the chooser was cancelled. A path with a line break is refused, so the box never
    // holds one.
    if (chosen.isEmpty() || chosen.contains(u'\r') || chosen.contains(u'\n'))
        return;
    txtWebBrowser_->setText(chosen);
    // Focus and selection show the new path and let typing replace it.
    txtWebBrowser_->setFocus();
    txtWebBrowser_->selectAll();
}

void frmOptions::ApplyOptions()
{
    // Read as every number box reads (the user's locale first), whole steps only.
    const std::optional<double> typed = NumericValue(txtUndoLevels_->text().trimmed());
    // Whole part only: "3.9" gives 3, while "0.5" gives 0 and is refused. Text that is not a
    // number counts as 0.
    const double levels = typed ? std::floor(*typed) : 0;
    // Refusing returns before any setting is written, so a bad entry leaves every setting as it
    // was and keeps the window open.
    if (levels < 1 || levels > MaximumUndoLevels) {
        txtUndoLevels_->setFocus();
        txtUndoLevels_->selectAll();
        app_.prompts.ShowMessage(QStringLiteral("Please enter a number of undo levels between 1 and ") +
                                 QString::number(MaximumUndoLevels));
        return;
    }
    AppSettings& settings = app_.settings;
    const int undoLevels = int(levels);
    const bool undoLevelsChanged = settings.UndoLevels != undoLevels;
    settings.UndoLevels = undoLevels;
    // The old value is kept so the resize action below runs only when the tab setting really
    // changes.
    const bool viewSubrisks = settings.ViewSubrisks;
    // A settings value never holds a line break.
    settings.WebBrowserPath = OneLineText(txtWebBrowser_->text());
    if (settings.WebBrowserPath.isEmpty())
        settings.WebBrowserPath = DefaultWebBrowserPath();
    settings.AutosaveMinutes = IsChecked(chkAutosave_) ? updownAutosave_->value() : 0;
    // Only a warning: the path is stored even when no file is found there.
    if (!QFileInfo(settings.WebBrowserPath).isFile())
        app_.prompts.ShowMessage(QStringLiteral("The Web Browser application could not be found"));
    // Combo rows are zero-based and the stored index is one-based, so row 0 stores 1.
    settings.SetCurrencyIndex(cboCurrency_->currentIndex() + 1);
    settings.ConfirmOnExit = IsChecked(chkConfirmOnExit_);
    settings.ConfirmOnDeleteRisk = IsChecked(chkConfirmOnDeleteRisk_);
    settings.ConfirmOnDeleteEmployee = IsChecked(chkConfirmOnDeleteEmployee_);
    settings.AutoSelect = IsChecked(chkAutoselect_);
    settings.ViewSubrisks = IsChecked(chkViewAnalysisSubriskTabs_);
    const QString path = SettingsFilePath();
    if (!SaveSettingsFile(settings, path)) {
        // The settings hold for this run all the same.
        app_.prompts.ShowMessage(QStringLiteral("Error: The settings could not be saved to the settings file '") +
                                 path + u'\'');
    }
    // Each action is optional; an empty std::function is skipped.
    if (settings.ViewSubrisks != viewSubrisks && actions_.FireResize)
        actions_.FireResize();
    // Runs after every OK, since the currency text may have changed.
    if (actions_.RedisplaySelectedRisk)
        actions_.RedisplaySelectedRisk();
    if (undoLevelsChanged && actions_.UndoLevelsChanged)
        actions_.UndoLevelsChanged();
    // Accepting last keeps the window up until the settings are stored and the main window has
    // been updated.
    accept();
}

void ShowOptionsDialog(AppContext& app, OptionsActions actions, QWidget* parent)
{
    frmOptions window(app, std::move(actions), parent);
    PositionForm(&window, 5);
    // Filled after placing and before exec, so the controls show the current settings when the
    // window appears.
    window.FillOptionsDialog();
    window.exec();
}

} // namespace qrv
