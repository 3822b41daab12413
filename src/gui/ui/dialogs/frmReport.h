#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;

namespace qrv {

class AppContext;
class UpDownSpinner;

// The Report window: which risks below the selected one to report (depth and criteria), which
// properties, and the file; "&Generate" writes an HTML or CSV report and the window stays open
// for the next one.
class frmReport : public QDialog {
    Q_OBJECT
public:
    explicit frmReport(AppContext& app, QWidget* parent = nullptr);

    // Every choice back to its start: all properties ticked, all subrisks, all risks, HTML.
    void Initialise();
    void GenerateReport();

private:
    void ReadPropertyChecks();
    void OnIncludeChosen(int index);
    void OnCriteriaChosen(int index);
    void UpdateComparisonControls();
    void OnLevelsStepped(int value);
    void OnTypeChosen(int index);
    void BrowseForReportFile();
    void FillManagerList(QComboBox* list);
    int Depth() const;
    // Focuses the box and shows the message; with `select`, its text is selected first.
    void Refuse(QWidget* box, const QString& message, bool select = false);

    AppContext& app_;
    QGroupBox* Frame1_ = nullptr;
    QRadioButton* optInclude_[4] = {};
    QLineEdit* txtLevels_ = nullptr;
    UpDownSpinner* updownLevels_ = nullptr;
    QLabel* lblLevels_ = nullptr;
    QGroupBox* frameSelection_ = nullptr;
    QRadioButton* optCriteria_[2] = {};
    QLabel* lblManager_[2] = {};
    QComboBox* cboManager_[2] = {};
    QComboBox* cboComparison_ = nullptr;
    QLineEdit* txtPercent_ = nullptr;
    QLabel* lblPercent_ = nullptr;
    QLineEdit* txtDate_ = nullptr;
    QLineEdit* txtFilename_ = nullptr;
    QComboBox* cboType_ = nullptr;
    QCheckBox* chkProperty_[13] = {};
    QPlainTextEdit* txtInfo_ = nullptr;
};

// Reads a number as the boxes show it: the user's locale first, then "." as the decimal point.
// False for a text that is no number, and for NaN and infinities.
bool ReadBoxNumber(const QString& text, double& value);

} // namespace qrv
