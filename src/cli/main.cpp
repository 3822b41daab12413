#include "CliApplication.h"
#include "app/AppPaths.h"
#include "model/Profile.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    qrv::Profile profile;
    // File references below the program's folder resolve as in the desktop program: to the
    // folder that holds its data.
    const QString startupDirectory = qrv::ResolveAppPaths(QCoreApplication::applicationDirPath()).StartupDirectory();
    const int status = qrv::RunCli(arguments, startupDirectory, profile, stdout, stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    // The process ends here: a large profile is released with it rather than risk by risk.
    std::_Exit(status);
}
