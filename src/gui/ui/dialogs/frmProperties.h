#pragma once

#include <QDialog>

class QPushButton;

namespace qrv {

class AppContext;
class Risk;

// Summary Information: the selected risk on one page, read-only, as it is when opened; it can
// print itself.
class frmProperties : public QDialog {
    Q_OBJECT
public:
    explicit frmProperties(AppContext& app, QWidget* parent = nullptr);

    // Fills every box from the risk.
    void Initialise(const Risk& risk);
    // Prints the window black on white without its two buttons, then closes it.
    void PrintSummary();

private:
    AppContext& app_;
    QPushButton* cmdPrint_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

// Opens the Summary Information window for the selected risk ("No risk is selected" without one).
void ShowSummaryWindow(AppContext& app, QWidget* parent);

} // namespace qrv
