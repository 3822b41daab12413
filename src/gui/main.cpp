#include "app/AppShell.h"
#include "util/DesktopPrompts.h"
#include "util/Accessibility.h"
#include "util/WindowPlacement.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] = "Usage: quorvane [PROFILE]\n"
                      "\n"
                      "Start Quorvane. After the log-on, PROFILE (a .qrv file) is opened in place of the\n"
                      "Select Risk Profile window.\n"
                      "\n"
                      "Options:\n"
                      "  --help     show this text\n"
                      "  --version  show the version\n";

} // namespace

int main(int argc, char* argv[])
{
    // Answered before the window system is reached, so they work without a display.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Quorvane 2.0, Build 76\nquorvane %s\n", QRV_VERSION);
        return 0;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    // Ties the windows to the installed desktop entry (its icon and name on Wayland).
    QApplication::setDesktopFileName(QStringLiteral("io.github.quorvane.Quorvane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorvane.svg")));
    // Qt has taken its own options out of the arguments by now.
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.size() > 1 || (arguments.size() == 1 && arguments.first().startsWith(u'-'))) {
        std::fprintf(stderr, "quorvane: unexpected argument %s\n\n%s", qPrintable(arguments.last()), kUsage);
        return 2;
    }
    qrv::ApplyDesignFont();
    // Every window's text boxes and lists are named after their labels for screen readers.
    qrv::NameControlsOfEveryWindow();
    qrv::DesktopPrompts prompts;
    qrv::SystemClock clock;
    qrv::AppShell shell(prompts, clock, QApplication::applicationDirPath());
    if (!arguments.isEmpty())
        shell.SetStartupProfile(arguments.first());
    return shell.Run();
}
