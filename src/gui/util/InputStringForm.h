#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qrv {

class UserPrompts;

// The one-line text prompt ("Enter Value"). OK refuses empty text, so an empty result always
// means that the user cancelled.
class InputStringForm : public QDialog {
    Q_OBJECT
public:
    InputStringForm(const QString& prompt, const QString& defaultValue, UserPrompts& prompts,
                    QWidget* parent = nullptr);
    // Shows the window modally; the text entered, or empty text when cancelled.
    QString Run();

private:
    void FireOK();

    UserPrompts& prompts_;
    QLabel* lblPrompt_;
    QLineEdit* txtValue_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
    QString result_;
    bool cancelled_ = true;
};

} // namespace qrv
