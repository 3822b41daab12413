#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace qrv {

class AppContext;
class MouseHelp;
class UpDownSpinner;

// What OK in Options asks of the main window so the new settings show at once.
struct OptionsActions {
    std::function<void()> FireResize;             // the analysis tabs appear or disappear
    std::function<void()> RedisplaySelectedRisk;  // money texts show the new currency
    std::function<void()> UndoLevelsChanged;      // the history takes the new levels
};

// The program-wide settings: autoselect, autosave, the analysis tabs, the currency text, the
// browser and three confirmations. OK stores them all in the settings file at once.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    frmOptions(AppContext& app, OptionsActions actions, QWidget* parent = nullptr);

    void FillOptionsDialog();
    // The OK action.
    void ApplyOptions();
    void UpdateAutosaveTime();
    void BrowseForWebBrowser();
    // Shows a help topic of this window (ViewTab, Autoselect, WebBrowser, Confirmation,
    // Autosave); any other topic empties the box.
    void SetInfo(const QString& sMessage);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetHelpTopic(QWidget* control, const char* topic);

    AppContext& app_;
    OptionsActions actions_;
    QCheckBox* chkAutoselect_ = nullptr;
    QCheckBox* chkAutosave_ = nullptr;
    UpDownSpinner* updownAutosave_ = nullptr;
    QLabel* lblAutosave_ = nullptr;
    QCheckBox* chkViewAnalysisSubriskTabs_ = nullptr;
    QComboBox* cboCurrency_ = nullptr;
    QLineEdit* txtWebBrowser_ = nullptr;
    QLineEdit* txtUndoLevels_ = nullptr;
    QCheckBox* chkConfirmOnExit_ = nullptr;
    QCheckBox* chkConfirmOnDeleteRisk_ = nullptr;
    QCheckBox* chkConfirmOnDeleteEmployee_ = nullptr;
    QPlainTextEdit* txtInfo_ = nullptr;
    MouseHelp* focusHelp_ = nullptr; // the topics for the keyboard
};

void ShowOptionsDialog(AppContext& app, OptionsActions actions, QWidget* parent);

} // namespace qrv
