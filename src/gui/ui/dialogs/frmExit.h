#pragma once

#include <QDialog>

namespace qrv {

class AppContext;

// The exit confirmation window: Yes or No, with No as the answer to Enter and Esc.
class frmExit : public QDialog {
    Q_OBJECT
public:
    explicit frmExit(AppContext& app, QWidget* parent = nullptr);

    void Initialise();
    bool ExitConfirmed() const { return exitConfirmed_; }

private:
    AppContext& app_;
    bool exitConfirmed_ = false;
};

// The exit confirmation window, modal; true when the user chose "&Yes".
bool ConfirmExit(AppContext& app);

} // namespace qrv
