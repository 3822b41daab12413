#include "CommandButtonPair.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>

namespace qrv {

namespace {

class CommandButtonKeys final : public QObject {
public:
    CommandButtonKeys(QPushButton* first, QPushButton* second) : QObject(first), first_(first), second_(second) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* button = static_cast<QPushButton*>(watched);
        QPushButton* partner = button == first_ ? second_ : first_;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (partner->isVisibleTo(partner->window()) && partner->isEnabled())
                partner->setFocus(partner == first_ ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Outside a dialog a push button ignores Enter; inside one it would press the default.
            button->click();
            return true;
        default:
            return false;
        }
    }

private:
    QPushButton* first_;
    QPushButton* second_;
};

} // namespace

void MakeCommandButtonPair(QPushButton* first, QPushButton* second)
{
    auto* keys = new CommandButtonKeys(first, second);
    for (QPushButton* button : {first, second}) {
        QPushButton* partner = button == first ? second : first;
        button->setAutoExclusive(false);
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
        button->installEventFilter(keys);
        QObject::connect(button, &QPushButton::toggled, partner, [partner](bool on) {
            if (on)
                partner->setChecked(false);
        });
        // A click on the pressed button leaves it pressed; whoever listens decides what it does.
        // (A click on the other one may have been answered by undoing it, which unchecks it too.)
        QObject::connect(button, &QPushButton::pressed, button,
                         [button] { button->setProperty("qrvWasChecked", button->isChecked()); });
        QObject::connect(button, &QPushButton::clicked, button, [button](bool checked) {
            if (!checked && button->property("qrvWasChecked").toBool()) {
                const QSignalBlocker quiet(button);
                button->setChecked(true);
            }
        });
    }
}

} // namespace qrv
