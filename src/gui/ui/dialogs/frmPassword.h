#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qrv {

class AppContext;

// The Set Password dialog. In its first-time mode (no password stored yet) the user must choose
// a password: the old password is not asked for and the dialog cannot be cancelled.
class frmPassword : public QDialog {
    Q_OBJECT
public:
    explicit frmPassword(AppContext& app, QWidget* parent = nullptr);

    void Initialise(bool firstTime);
    bool IsFirstTime() const { return firstTime_; }
    // The OK action: checks the entries, stores the new password's hash and saves the settings.
    void ChangePassword();

public slots:
    void reject() override;

private:
    // Moves the focus to the box and selects its text, ready for a correction.
    void FocusBox(int index);
    void ClearBoxes();

    AppContext& app_;
    bool firstTime_ = true;
    QLabel* lblInfo_;
    QLabel* lblOldPassword_;
    std::array<QLineEdit*, 3> txtPassword_{};
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
};

// The Set Password dialog, modal. In its first-time mode the user must choose a password;
// true when a password was chosen or changed.
bool ShowPasswordDialog(AppContext& app, bool firstTime);

} // namespace qrv
