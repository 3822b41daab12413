#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>

// A modal window that no driver below (or other code of the test) answers fails the test within
// seconds, named: ModalWatch.cpp, linked into every GUI test.

// Acts on the next modal window of type T once exec() has shown it (the call that opens it comes
// after this one). A window of another type (the one already open) is waited past.
template <typename T>
void WhenModal(std::function<void(T*)> act)
{
    QTimer::singleShot(0, qApp, [act] {
        QTRY_VERIFY(qobject_cast<T*>(QApplication::activeModalWidget()));
        act(qobject_cast<T*>(QApplication::activeModalWidget()));
    });
}

// Acts on the modal window of type T once its event loop runs; fails when it is of another type.
template <typename T> void WhenShown(const std::function<void(T&)>& act)
{
    QTimer::singleShot(0, [act] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window) {
            QFAIL("the window did not open modally");
            return;
        }
        act(*window);
    });
}

template <typename T>
T* ChildOf(QWidget* window, const QString& name)
{
    T* child = window->findChild<T*>(name);
    if (!child)
        qWarning("No child %s", qPrintable(name));
    return child;
}
