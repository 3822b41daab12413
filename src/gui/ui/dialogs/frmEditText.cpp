/*
 * Shows a fixed-size modal window that holds a copy of another box's plain text, and writes the
 * copy back into that box only when OK is pressed. Cancel and Esc leave the box untouched.
 * EditLongText builds the window over the box's top-level window and runs it. OfferLongTextEditing
 * gives a box an action that calls EditLongText, reached from a shortcut or from the first entry
 * of the box's context menu, with the title taken from the box's "qrvEditCaption" property.
 */
#include "frmEditText.h"

#include "util/NotesText.h"
#include "util/Twips.h"
#include "util/ControlBuilders.h"
#include "util/KeyboardRoutines.h"
#include "util/WindowPlacement.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

namespace qrv {

frmEditText::frmEditText(QPlainTextEdit* editedTextBox, const QString& title, QWidget* parent)
    : QDialog(parent), EditedTextBox(editedTextBox)
{
    setObjectName(QStringLiteral("frmEditText"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("Edit Text") : title);
    setWindowFlags(FixedDialogFlags);
    setFixedSize(Px(6720), Px(3840));
    setModal(true);

    txtText_ = new QPlainTextEdit(this);
    txtText_->setObjectName(QStringLiteral("txtText"));
    PlaceTwips(txtText_, 120, 120, 5055, 3615);
    // A null box leaves the copy empty, and FireOK then writes nothing back.
    if (EditedTextBox)
        txtText_->setPlainText(EditorText(EditedTextBox));
    // Tab moves on to the buttons, so the keyboard alone can leave the box.
    txtText_->setTabChangesFocus(true);
    BlockQuoteKey(txtText_);
    SelectAllOnFocus(txtText_);

    cmdOK_ = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setAutoDefault(false); // Enter makes a new line in the text
    PlaceTwips(cmdOK_, 5280, 120, 1335, 375);
    connect(cmdOK_, &QPushButton::clicked, this, &frmEditText::FireOK);

    cmdCancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setAutoDefault(false);
    PlaceTwips(cmdCancel_, 5280, 600, 1335, 375);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects too
}

void frmEditText::FireOK()
{
    // With a null box, OK only closes the window.
    if (EditedTextBox)
        EditedTextBox->setPlainText(EditorText(txtText_));
    accept();
}

void EditLongText(QPlainTextEdit* box, const QString& title)
{
    if (!box)
        return;
    // The box's top-level window is the parent, so the modal window belongs to the window that the
    // box sits in.
    frmEditText window(box, title, box->window());
    PositionForm(&window, 5);
    window.exec();
}

QKeySequence LongTextEditingKeys()
{
    // Used by no menu or window of the program, and typing never makes it.
    return QKeySequence(Qt::SHIFT | Qt::Key_F2);
}

void OfferLongTextEditing(QPlainTextEdit* box)
{
    auto* enlarge = new QAction(QStringLiteral("Edit in &Larger Window..."), box);
    enlarge->setObjectName(QStringLiteral("actEditInLargerWindow"));
    enlarge->setShortcut(LongTextEditingKeys());
    // Widget context: the keys act only while this box has the focus, so several boxes that carry
    // the same action on one window do not compete for the shortcut.
    enlarge->setShortcutContext(Qt::WidgetShortcut);
    box->addAction(enlarge);
    QObject::connect(enlarge, &QAction::triggered, box,
                     [box] { EditLongText(box, box->property("qrvEditCaption").toString()); });
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(box, &QWidget::customContextMenuRequested, box, [box, enlarge](const QPoint& position) {
        // A fresh standard menu is built on each request and deleted when exec returns; enlarge is
        // owned by the box, so it outlives each menu.
        const std::unique_ptr<QMenu> menu(box->createStandardContextMenu(position));
        // On an empty menu, value(0) gives null, and both inserts then append instead of
        // prepending.
        QAction* first = menu->actions().value(0);
        menu->insertAction(first, enlarge);
        menu->insertSeparator(first);
        // The position of a scroll area's context-menu request is in viewport coordinates, so it
        // is mapped from the viewport.
        menu->exec(box->viewport()->mapToGlobal(position));
    });
}

} // namespace qrv
