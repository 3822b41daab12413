#include "CliApplication.h"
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
    const int status = qrv::RunCli(arguments, QCoreApplication::applicationDirPath(), profile, stdout, stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    // The process ends here: a large profile is released with it rather than risk by risk.
    std::_Exit(status);
}
