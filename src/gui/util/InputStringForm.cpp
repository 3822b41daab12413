/*
 * A modal dialog that asks for one line of text under a prompt. The constructor builds the prompt,
 * the text box and the OK and Cancel buttons at their design positions in twips. Run places the
 * dialog, focuses the box and blocks in exec. It returns result_ unless cancelled_ is set, and
 * only FireOK stores result_ and clears cancelled_. Cancel, and the title bar's close button,
 * reject the dialog without passing through FireOK.
 */
#include "InputStringForm.h"

#include "Twips.h"
#include "UserPrompts.h"
#include "ControlBuilders.h"
#include "KeyboardRoutines.h"
#include "WindowPlacement.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qrv {

InputStringForm::InputStringForm(const QString& prompt, const QString& defaultValue, UserPrompts& prompts,
                                 QWidget* parent)
    : QDialog(parent), prompts_(prompts)
{
    setObjectName(QStringLiteral("InputStringForm"));
    setWindowTitle(QStringLiteral("Enter Value"));
    setWindowFlags(FixedDialogFlags);
    setFixedSize(Px(5145), Px(1755));
    setModal(true);

    // An empty prompt is replaced by "Enter a value", so the label never stands blank.
    lblPrompt_ = new QLabel(prompt.isEmpty() ? QStringLiteral("Enter a value") : prompt, this);
    lblPrompt_->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt_->setTextFormat(Qt::PlainText);
    lblPrompt_->setAlignment(Qt::AlignCenter);
    lblPrompt_->setWordWrap(true);
    PlaceTwips(lblPrompt_, 240, 120, 4695, 495);

    txtValue_ = new QLineEdit(defaultValue, this);
    txtValue_->setObjectName(QStringLiteral("txtValue"));
    PlaceTwips(txtValue_, 120, 720, 4935, 285);
    SelectAllOnFocus(txtValue_);

    cmdOK_ = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    // Being the default, the button is pressed by Enter from the text box.
    cmdOK_->setDefault(true);
    PlaceTwips(cmdOK_, 960, 1200, 1455, 375);
    connect(cmdOK_, &QPushButton::clicked, this, &InputStringForm::FireOK);

    cmdCancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    PlaceTwips(cmdCancel_, 2760, 1200, 1455, 375);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

QString InputStringForm::Run()
{
    // Placing, focusing and selecting come before exec, because exec does not return until the
    // dialog closes.
    PositionForm(this, 5);
    txtValue_->setFocus();
    txtValue_->selectAll();
    exec();
    return cancelled_ ? QString() : result_;
}

void InputStringForm::FireOK()
{
    // An empty value is refused with a message and the dialog stays open with the focus back in
    // the box. A value made only of blanks is accepted.
    if (txtValue_->text().isEmpty()) {
        prompts_.ShowMessage(QStringLiteral("Please enter a value or press 'Cancel'"));
        txtValue_->setFocus();
        return;
    }
    result_ = txtValue_->text();
    cancelled_ = false;
    accept();
}

} // namespace qrv
