#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qrv {

class AppContext;

// The log-on window: asks for the installation's start-up password. An administrator's master
// password, where one has been set, is accepted in its place.
class frmStartup : public QDialog {
    Q_OBJECT
public:
    explicit frmStartup(AppContext& app, QWidget* parent = nullptr);

    void Initialise();
    // The action of "&Log On..." and of Enter: accepts the window after a correct password.
    void LogOn();

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool IsAcceptedPassword(const QString& password) const;

    AppContext& app_;
    QLabel* lblInfo_;
    QLabel* lblLogonInfo_;
    QLineEdit* txtPassword_;
    QPushButton* cmdLogon_;
    QPushButton* cmdExit_;
};

// The log-on window, modal. True after a correct log-on; false when the user chose Exit.
bool ShowLogOnWindow(AppContext& app);

} // namespace qrv
