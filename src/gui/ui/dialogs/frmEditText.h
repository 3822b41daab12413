#pragma once

#include <QDialog>

class QKeySequence;
class QPlainTextEdit;
class QPushButton;

namespace qrv {

// The Edit Text window: a larger box for a long text of another window. OK writes the text back
// into that box, whose own change event then stores it.
class frmEditText : public QDialog {
    Q_OBJECT
public:
    frmEditText(QPlainTextEdit* editedTextBox, const QString& title, QWidget* parent = nullptr);

private:
    void FireOK();

    QPlainTextEdit* EditedTextBox;
    QPlainTextEdit* txtText_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
};

// Opens the Edit Text window, modally and centred, for the box.
void EditLongText(QPlainTextEdit* box, const QString& title);

// The keys that open the Edit Text window for a box, as a double-click on it does.
QKeySequence LongTextEditingKeys();
// Gives a box whose double-click opens the Edit Text window (titled by its property
// "qrvEditCaption") the keyboard's way there: the first entry of its context menu, and
// LongTextEditingKeys() while it has the focus.
void OfferLongTextEditing(QPlainTextEdit* box);

} // namespace qrv
