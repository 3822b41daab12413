/*
 * Shows the modal log-on window and reports whether a password was accepted. The controls are
 * placed in twips over a sunken panel. Log On checks the typed text against two stored password
 * hashes and accepts the dialog on a match, and Exit rejects it. However the dialog ends, done
 * wipes the password box, and Escape is swallowed so that it cannot end the dialog.
 */
#include "frmStartup.h"

#include "state/AppContext.h"
#include "app/PasswordHash.h"
#include "InfoPanel.h"
#include "PasswordBox.h"
#include "util/Twips.h"
#include "util/UserPrompts.h"
#include "util/KeyboardRoutines.h"
#include "util/WindowPlacement.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qrv {

frmStartup::frmStartup(AppContext& app, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), app_(app)
{
    setObjectName(QStringLiteral("frmStartup"));
    setFixedSize(Px(9615), Px(5880));
    setModal(true);
    SetWindowGrey(this);

    // The panel first, so the controls over it are drawn on top.
    auto* panel = new QLabel(this);
    panel->setObjectName(QStringLiteral("Label2"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PlaceTwips(panel, 6120, 1560, 3375, 4215);

    lblInfo_ = new QLabel(QStringLiteral("Welcome..."), this);
    lblInfo_->setObjectName(QStringLiteral("lblInfo"));
    QFont bold = lblInfo_->font();
    bold.setBold(true);
    lblInfo_->setFont(bold);
    lblInfo_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblInfo_->setWordWrap(true);
    PlaceTwips(lblInfo_, 6360, 1920, 2895, 1935);

    lblLogonInfo_ = new QLabel(QStringLiteral("Please enter your password"), this);
    lblLogonInfo_->setObjectName(QStringLiteral("lblLogonInfo"));
    lblLogonInfo_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    PlaceTwips(lblLogonInfo_, 6360, 3960, 2895, 375);

    txtPassword_ = CreatePasswordBox(this, QStringLiteral("txtPassword"));
    // The box lies over the panel made above it, so the panel is drawn underneath.
    PlaceTwips(txtPassword_, 6840, 4200, 1935, 285);

    cmdLogon_ = new QPushButton(QStringLiteral("&Log On..."), this);
    cmdLogon_->setObjectName(QStringLiteral("cmdLogon"));
    // Log On is the default button, so Enter in the password box logs on.
    cmdLogon_->setDefault(true);
    PlaceTwips(cmdLogon_, 6480, 4800, 1215, 375);
    connect(cmdLogon_, &QPushButton::clicked, this, &frmStartup::LogOn);

    cmdExit_ = new QPushButton(QStringLiteral("E&xit"), this);
    cmdExit_->setObjectName(QStringLiteral("cmdExit"));
    // Exit never becomes default when it gets focus, so Enter still presses Log On.
    cmdExit_->setAutoDefault(false);
    PlaceTwips(cmdExit_, 7920, 4800, 1215, 375);
    connect(cmdExit_, &QPushButton::clicked, this, &QDialog::reject);

    // Focus starts in the password box so the user can type at once.
    txtPassword_->setFocus();
}

void frmStartup::Initialise()
{
    setWindowTitle(QStringLiteral("Quorvane"));
    FillInfoPanel(this, app_);
}

void frmStartup::LogOn()
{
    QString password = txtPassword_->text();
    // An empty box is refused before any hash is checked.
    if (password.isEmpty()) {
        txtPassword_->setFocus();
        app_.prompts.ShowMessage(QStringLiteral("Please enter a password"));
        return;
    }
    const bool accepted = IsAcceptedPassword(password);
    WipeSecret(password); // let go of the copy, so the box's buffer can be wiped
    if (!accepted) {
        txtPassword_->setFocus();
        // After a wrong password the old text is selected, so the next typing replaces it.
        SelectAllText(txtPassword_);
        app_.prompts.ShowMessage(QStringLiteral("The password which you entered was incorrect"));
        return;
    }
    // Only this path accepts the dialog, so only a matching password makes ShowLogOnWindow return
    // true.
    accept();
}

void frmStartup::done(int result)
{
    // However the window ends (log-on, Exit, closed), the typed password does not stay behind.
    WipePasswordBox(txtPassword_);
    QDialog::done(result);
}

bool frmStartup::IsAcceptedPassword(const QString& password) const
{
    // Both hashes are of the password in capitals; an absent key accepts nothing.
    return VerifyPassword(app_.settings.MasterPassword, password) ||
           VerifyPassword(app_.settings.EncryptedPassword, password);
}

void frmStartup::keyPressEvent(QKeyEvent* event)
{
    // The window has no Cancel button: Escape must not end the program.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ShowLogOnWindow(AppContext& app)
{
    // The window lives on the stack for this one call, and exec runs it modally until LogOn
    // accepts it or something rejects it.
    frmStartup window(app);
    PositionForm(&window, 5);
    window.Initialise();
    return window.exec() == QDialog::Accepted;
}

} // namespace qrv
