#pragma once

#include "model/Reference.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace qrv {

class AppContext;
class MouseHelp;
class Risk;
struct RiskFields;

// What the dialog asks of the main window when OK or Cancel changed a risk.
struct EditRiskActions {
    // A new last subrisk of the selected risk with the values of the filled risk; the new risk.
    std::function<Risk*(const Risk& filled)> AddNewSubrisk;
    // Selects and redisplays the risk in full.
    std::function<void(Risk& risk)> SelectRiskNode;
    // The tree texts of the risk and every ancestor show their new values.
    std::function<void(const Risk& risk)> RefreshRiskPath;
};

// Edit Risk Properties: every property of one risk on four pages, or those of a new subrisk
// ("Add Subrisk"). Nothing reaches the risk before OK but an eliminate/reinstate and the notes.
class frmEditRisk : public QDialog {
    Q_OBJECT
public:
    frmEditRisk(AppContext& app, EditRiskActions actions, QWidget* parent = nullptr);
    ~frmEditRisk() override;

    // Fills the dialog from app.EditedRisk (none: add mode with a placeholder "New Risk").
    void Initialise(bool bShowReferences);
    bool IsAdding() const { return adding_; }
    Risk* EditedRisk() const { return editedRisk_; }
    const QList<Reference>& NewReferences() const { return newReferences_; }

    void ShowPage(int index); // optProperties_Click
    void UpdateAmountLeftToSpend();
    // The OK action; false when a check failed (the dialog stays open).
    bool ApplyRiskProperties(bool adding);
    // Writes a help topic's text into txtInfo; empty text empties it.
    void ShowEditRiskHelp(const QString& topic);

    // References page
    void FireFileClick();
    void FireURLClick();
    void AddReference(bool isURL);
    void EditReference(bool isURL, int position);
    void RemoveReference(int position, bool isURL);
    void OpenReference(int position, bool isURL);

public slots:
    void reject() override; // Cancel, Escape and the close box

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildNaturePage(QGroupBox* page);
    void BuildCostPage(QGroupBox* page);
    void BuildManagersPage(QGroupBox* page);
    void BuildReferencesPage(QGroupBox* page);
    void SetHelpTopic(QWidget* control, const char* topic);
    void Is100PerCentRiskClicked(int index);
    void NotesChanged();
    QListWidget* ListOf(bool isURL) const;
    void FillReferenceList(bool isURL, const QStringList& names);
    void Refuse(int page, QWidget* box, const QString& message);
    // What OK or Cancel changed in the edited risk becomes one step of the undo history.
    void RecordChanges();

    AppContext& app_;
    EditRiskActions actions_;
    Risk* editedRisk_ = nullptr;
    std::unique_ptr<Risk> placeholder_;
    std::unique_ptr<RiskFields> before_; // the edited risk as the dialog found it
    QList<Reference> newReferences_;
    bool adding_ = false;
    bool busy_ = false;
    bool riskChanged_ = false; // an eliminate/reinstate or the notes reached the risk

    std::array<QPushButton*, 4> optProperties_{};
    std::array<QGroupBox*, 4> frameProperties_{};
    QPlainTextEdit* txtInfo_ = nullptr;
    MouseHelp* focusHelp_ = nullptr; // the topics for the keyboard
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;

    QLineEdit* txtRiskName_ = nullptr;
    QPlainTextEdit* txtNature_ = nullptr;
    QLabel* lblDueDate_ = nullptr;
    QLineEdit* txtWeight_ = nullptr;
    QLineEdit* txtTolerable_ = nullptr;
    QLineEdit* txtDueDate_ = nullptr;
    std::array<QPushButton*, 3> optIs100PerCentRisk_{}; // (1) eliminate, (2) reinstate
    QPlainTextEdit* txtNotes_ = nullptr;

    QPlainTextEdit* txtBudgetText_ = nullptr;
    QLineEdit* txtBudgetValue_ = nullptr;
    QPlainTextEdit* txtActualText_ = nullptr;
    QLineEdit* txtActualValue_ = nullptr;
    std::array<QLabel*, 2> lblCostsAreTotals_{};
    QLabel* lblLeftToSpend_ = nullptr;

    std::array<QComboBox*, 3> cboManager_{}; // (1) primary, (2) secondary
    // A stored manager that matches no staff member: kept by OK unless the user chose in that list.
    std::array<QString, 3> unmatchedManager_{};

    QListWidget* lstFiles_ = nullptr;
    QListWidget* lstURLs_ = nullptr;
    QPushButton* cmdOpenFile_ = nullptr;
    QPushButton* cmdEditFile_ = nullptr;
    QPushButton* cmdRemoveFile_ = nullptr;
    QPushButton* cmdOpenURL_ = nullptr;
    QPushButton* cmdEditURL_ = nullptr;
    QPushButton* cmdRemoveURL_ = nullptr;
};

// The first reference of that kind with that name: the exact name first, then (web addresses
// only) the name in other capitals; file names differ by capitals on this system. -1 when none.
int FindReference(const QList<Reference>& references, bool isURL, const QString& name);

} // namespace qrv
