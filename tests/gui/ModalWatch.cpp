// Linked into every GUI test: a modal window that nothing answers fails the test, naming it.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {

// A modal window the test drives is answered within moments; one still the active modal window
// after this long, with the test waiting in its event loop, was opened by nothing the test
// expected (a test without this hung until ctest's timeout).
constexpr int kUnansweredModalMs = 10000;
constexpr char kShownCount[] = "qrvTestShownCount";

QString Describe(const QWidget& window)
{
    return QString::fromLatin1(window.metaObject()->className()) + QStringLiteral(" \"") + window.objectName() +
           QStringLiteral("\" titled '") + window.windowTitle() + u'\'';
}

class ModalWatch : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow() && window->isModal())
                Watch(window);
        }
        return false;
    }

private:
    void Watch(QWidget* window)
    {
        const int shown = window->property(kShownCount).toInt() + 1;
        window->setProperty(kShownCount, shown);
        QTimer::singleShot(kUnansweredModalMs, this, [window = QPointer<QWidget>(window), shown] {
            // Closed, shown again since, covered by a window the test answers, or shown without
            // a loop of its own while the test goes on: nothing waits on it.
            if (!window || !window->isVisible() || window->property(kShownCount).toInt() != shown ||
                QApplication::activeModalWidget() != window || QThread::currentThread()->loopLevel() == 0)
                return;
            const QString message = QStringLiteral("An unexpected modal window is open and nothing answers it: ") +
                                    Describe(*window) + QStringLiteral(" (closed after %1 s)").arg(kUnansweredModalMs / 1000);
            QTest::qFail(qPrintable(message), __FILE__, __LINE__);
            // Closed, so its loop returns and the test ends now rather than at the timeout.
            if (auto* dialog = qobject_cast<QDialog*>(window.data()))
                dialog->reject();
            if (window && window->isVisible())
                window->close();
            if (window && window->isVisible())
                window->hide();
        });
    }
};

void InstallModalWatch()
{
    qApp->installEventFilter(new ModalWatch(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallModalWatch)
