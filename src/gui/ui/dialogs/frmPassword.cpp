#include "frmPassword.h"

#include "state/AppContext.h"
#include "app/PasswordHash.h"
#include "InfoPanel.h"
#include "PasswordBox.h"
#include "util/TextRoutines.h"
#include "util/Twips.h"
#include "util/UserPrompts.h"
#include "util/ControlBuilders.h"
#include "util/KeyboardRoutines.h"
#include "util/WindowPlacement.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qrv {

frmPassword::frmPassword(AppContext& app, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), app_(app)
{
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(QStringLiteral("Set Password"));
    setFixedSize(Px(9615), Px(5895));
    setModal(true);
    SetWindowGrey(this);

    // The panel first, so the controls over it are drawn on top.
    auto* panel = AddLabel(this, QStringLiteral("Label3"), QString(), QRect(6120, 120, 3375, 5655));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    lblInfo_ = AddLabel(this, QStringLiteral("lblInfo"), QString(), QRect(6480, 360, 2655, 2055));
    QFont bold = lblInfo_->font();
    bold.setBold(true);
    lblInfo_->setFont(bold);
    lblInfo_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblInfo_->setWordWrap(true);

    const std::array<int, 3> boxTops = {2880, 3480, 4080};
    lblOldPassword_ =
        AddLabel(this, QStringLiteral("lblOldPassword"), QStringLiteral("Old Password"), QRect(6480, 2640, 2055, 255));
    txtPassword_[0] = CreatePasswordBox(this, QStringLiteral("txtPassword(0)"));
    AddLabel(this, QStringLiteral("Label1"), QStringLiteral("New Password"), QRect(6480, 3240, 2055, 255));
    txtPassword_[1] = CreatePasswordBox(this, QStringLiteral("txtPassword(1)"));
    AddLabel(this, QStringLiteral("Label2"), QStringLiteral("Confirm New Password"), QRect(6480, 3840, 2055, 255));
    txtPassword_[2] = CreatePasswordBox(this, QStringLiteral("txtPassword(2)"));
    for (size_t i = 0; i < txtPassword_.size(); ++i)
        PlaceTwips(txtPassword_[i], 6480, boxTops[i], 2655, 285);

    QLabel* caseNote = AddLabel(this, QStringLiteral("Label4"), QStringLiteral("Passwords are not case-sensitive"),
                                QRect(6240, 4560, 3135, 255));
    caseNote->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    cmdOK_ = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setDefault(true);
    PlaceTwips(cmdOK_, 6480, 5040, 1215, 375);
    connect(cmdOK_, &QPushButton::clicked, this, &frmPassword::ChangePassword);

    cmdCancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setAutoDefault(false);
    PlaceTwips(cmdCancel_, 7920, 5040, 1215, 375);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmPassword::reject);
}

void frmPassword::Initialise(bool firstTime)
{
    // Without a stored password there is no old one to ask for.
    firstTime_ = firstTime || app_.settings.EncryptedPassword.isEmpty();
    FillInfoPanel(this, app_);
    lblOldPassword_->setVisible(!firstTime_);
    txtPassword_[0]->setVisible(!firstTime_);
    cmdCancel_->setEnabled(!firstTime_);
    const QString instructions =
        firstTime_ ? QStringLiteral("Please enter a password.")
                   : QStringLiteral("Please enter your old password, then enter and confirm your new password.");
    // A label breaks its lines at a line feed, not at the message boxes' carriage return.
    lblInfo_->setText(instructions + QStringLiteral("\n\n") + PasswordRulesText());
    txtPassword_[firstTime_ ? 1 : 0]->setFocus();
}

void frmPassword::FocusBox(int index)
{
    txtPassword_[size_t(index)]->setFocus();
    SelectAllText(txtPassword_[size_t(index)]);
}

void frmPassword::ChangePassword()
{
    // Copies of the boxes' texts: let go before the boxes are wiped (see ClearBoxes).
    QString oldPassword = txtPassword_[0]->text();
    QString newPassword = txtPassword_[1]->text();
    QString confirmation = txtPassword_[2]->text();

    // The first failed check is shown with the focus on its box, the text there selected.
    auto refuse = [this](const QString& message) { app_.prompts.ShowMessage(message); };
    if (!firstTime_) {
        FocusBox(0);
        if (oldPassword.isEmpty())
            return refuse(QStringLiteral("Please enter your old password"));
        if (!VerifyPassword(app_.settings.EncryptedPassword, oldPassword))
            return refuse(QStringLiteral("The old password entered is incorrect"));
    }
    FocusBox(1);
    if (!IsValidPassword(newPassword))
        return refuse(PasswordRulesText());
    FocusBox(2);
    if (confirmation.isEmpty())
        return refuse(QStringLiteral("Please re-enter your new password for confirmation"));
    QString newCapitals = newPassword.toUpper();
    QString confirmationCapitals = confirmation.toUpper();
    const bool match = confirmationCapitals == newCapitals;
    WipeSecret(newCapitals);
    WipeSecret(confirmationCapitals);
    if (!match)
        return refuse(QStringLiteral("The passwords do not match. Please re-enter the confirmation password"));

    const QString hash = HashPassword(newPassword);
    for (QString* typed : {&oldPassword, &newPassword, &confirmation})
        WipeSecret(*typed);
    const QString path = SettingsFilePath();
    const QString previous = app_.settings.EncryptedPassword;
    app_.settings.EncryptedPassword = hash;
    if (hash.isEmpty() || !SaveSettingsFile(app_.settings, path)) {
        app_.prompts.ShowMessage(QStringLiteral("Error: The password could not be saved to the settings file '") +
                                 path + u'\'');
        if (!firstTime_) {
            // The old password stays in force rather than a new one that the next start would not know.
            app_.settings.EncryptedPassword = previous;
            return;
        }
        // The first password cannot be declined: the session goes on with it, the next start asks
        // for a first password again.
        ClearBoxes();
        accept();
        return;
    }
    app_.prompts.ShowMessage(QStringLiteral("Your password has been updated, encrypted and saved.") + LineBreak +
                             LineBreak +
                             QStringLiteral("You must remember this password, as you will need it the next time "
                                            "you access the ") +
                             QStringLiteral("Quorvane"));
    ClearBoxes();
    accept();
    QApplication::processEvents();
}

void frmPassword::reject()
{
    // Escape, Cancel and the window manager's close all end here; the first password is a must.
    if (firstTime_)
        return;
    ClearBoxes();
    QDialog::reject();
}

void frmPassword::ClearBoxes()
{
    for (QLineEdit* box : txtPassword_)
        WipePasswordBox(box);
}

bool ShowPasswordDialog(AppContext& app, bool firstTime)
{
    frmPassword dialog(app, QApplication::activeWindow());
    PositionForm(&dialog, 5);
    dialog.Initialise(firstTime);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace qrv
