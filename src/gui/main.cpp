#include "app/AppShell.h"
#include "util/DesktopPrompts.h"
#include "util/WindowRoutines.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorvane.svg")));
    qrv::ApplyDesignFont();
    qrv::DesktopPrompts prompts;
    qrv::SystemClock clock;
    qrv::AppShell shell(prompts, clock, QApplication::applicationDirPath());
    return shell.Run();
}
