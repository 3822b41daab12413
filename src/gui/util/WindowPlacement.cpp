// Where windows go on the screen, and the program's design font.
#include "WindowPlacement.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qrv {

void ApplyDesignFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(8);
    QApplication::setFont(font);
}

void PositionForm(QWidget* window, int mode)
{
    if (!window)
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    switch (mode) {
    case 1:
        window->move(area.topLeft());
        break;
    case 2:
        window->move(area.right() + 1 - size.width(), area.top());
        break;
    case 3:
        window->move(area.left(), area.bottom() + 1 - size.height());
        break;
    case 4:
        window->move(area.right() + 1 - size.width(), area.bottom() + 1 - size.height());
        break;
    case 5:
        window->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
        break;
    case 6: {
        // The frame (title bar included) fills the area; the inner area is smaller by the frame.
        const QSize frameExtra = window->frameGeometry().size() - window->geometry().size();
        window->move(area.topLeft());
        window->resize(area.size() - frameExtra);
        break;
    }
    default:
        break;
    }
}

} // namespace qrv
