#include "PasswordBox.h"

#include "app/PasswordHash.h"
#include "util/KeyboardRoutines.h"

#include <QPalette>

namespace qrv {

QLineEdit* CreatePasswordBox(QWidget* parent, const QString& objectName)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(objectName);
    box->setEchoMode(QLineEdit::Password); // also keeps the text off the clipboard
    box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    box->setMaxLength(255);
    box->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    SelectAllOnFocus(box);
    return box;
}

void WipePasswordBox(QLineEdit* box)
{
    // The copy shares the box's buffer; once the box has a new, empty text it is the last owner.
    QString typed = box->text();
    box->setText(QString()); // also forgets the box's undo steps
    WipeSecret(typed);
}

void SetWindowGrey(QWidget* window)
{
    QPalette grey = window->palette();
    grey.setColor(QPalette::Window, QColor(224, 224, 224));
    grey.setColor(QPalette::WindowText, Qt::black); // the fixed light colour keeps its dark text on a dark desktop
    window->setPalette(grey);
    window->setAutoFillBackground(true);
}

} // namespace qrv
