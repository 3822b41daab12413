// Writes a generated profile of N risks, for timing the command-line tool by hand:
//   qrv-generate-profile 100000 big.qrv
#include "GeneratedProfile.h"
#include "profile/ProfileWriter.h"
#include "util/Clock.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    // The application object is built first, because QCoreApplication::arguments() reads the
    // command line from it.
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Exactly two arguments must follow the program name: the risk count and the output path.
    // Anything else prints the usage line and exits with 2.
    if (arguments.size() != 3) {
        std::fputs("usage: qrv-generate-profile RISKS OUT.qrv\n", stderr);
        return 2;
    }
    qrv::Profile profile;
    qrv::FillGeneratedProfile(profile, arguments[1].toInt());
    // A fixed clock means any date or time the writer takes from it is the same on every run.
    const qrv::FixedClock clock(QDate(1999, 6, 1), QTime(9, 30, 0));
    const QString error = qrv::WriteProfileFile(arguments[2], profile, profile.RootRisk(), true,
                                                qrv::AllPropertyFlags(true), clock, nullptr);
    // An empty error text means the write succeeded; any other text is printed and the exit code
    // is 1.
    if (!error.isEmpty()) {
        std::fputs(qPrintable(error), stderr);
        return 1;
    }
    return 0;
}
