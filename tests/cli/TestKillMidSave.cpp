// A save killed in the middle of writing never costs the old file: the tool is started over an
// existing profile and killed with SIGKILL at several moments while it writes.
#include "GeneratedProfile.h"
#include "model/Profile.h"
#include "profile/ProfileWriter.h"
#include "report/PropertyFlags.h"
#include "util/Clock.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

// The size of the file the process holds open for writing in `folder` (its unnamed temporary
// file, or a named one where the file system has no unnamed files); -1 while it holds none.
qint64 WrittenSize(qint64 pid, const QString& folder)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString link = fds.filePath(fd);
        const QString target = QFile::symLinkTarget(link);
        if (!target.startsWith(folder + u'/') || target.endsWith(QStringLiteral("/big.qrv")))
            continue;
        // The link leads to the open file itself, also when it has no name.
        struct stat info {};
        if (::stat(QFile::encodeName(link).constData(), &info) == 0)
            return qint64(info.st_size);
    }
    return -1;
}

} // namespace

class TestKillMidSave : public QObject {
    Q_OBJECT
private slots:
    void killedSaveKeepsTheOldFile();
};

void TestKillMidSave::killedSaveKeepsTheOldFile()
{
    QTemporaryDir folder;
    const QString big = folder.filePath(QStringLiteral("big.qrv"));
    const QString old = folder.filePath(QStringLiteral("old.qrv"));
    {
        qrv::Profile profile;
        qrv::FillGeneratedProfile(profile, 25000);
        const qrv::FixedClock clock(QDate(1999, 6, 1), QTime(9, 0, 0));
        QCOMPARE(qrv::WriteProfileFile(big, profile, profile.RootRisk(), true, qrv::AllPropertyFlags(true), clock,
                                       nullptr),
                 QString());
    }
    // What a save that runs to its end writes (time fixed, so every run writes the same bytes).
    const QStringList save = {QStringLiteral("save"),    big,     QStringLiteral("-o"), old, QStringLiteral("--today"),
                              QStringLiteral("01/06/1999"), QStringLiteral("--time"), QStringLiteral("09:00:00")};
    {
        QProcess complete;
        complete.start(QStringLiteral(QRV_CLI_PATH), save);
        QVERIFY(complete.waitForFinished(120000));
        QCOMPARE(complete.exitCode(), 0);
    }
    const QByteArray completeBytes = ReadBytes(old);
    const QByteArray oldBytes("Risk=Old\r\n{\r\n\tNature=The profile that must survive\r\n}\r\n");
    QVERIFY(WriteBytes(old, oldBytes));

    // Kills are paced by what the tool has written, not by time, so a slow or a fast machine
    // kills at the same points of the write: as soon as the temporary file exists, then when it
    // holds a part of the whole profile.
    int killedWhileWriting = 0;
    for (int percent : {0, 10, 30, 50, 70, 90}) {
        const qint64 written = completeBytes.size() * percent / 100;
        QProcess process;
        process.start(QStringLiteral(QRV_CLI_PATH), save);
        QVERIFY(process.waitForStarted());
        const qint64 pid = process.processId();
        QElapsedTimer waited;
        waited.start();
        // The load comes first; kill only once the write has come that far.
        while (WrittenSize(pid, folder.path()) < written && !process.waitForFinished(0) && waited.elapsed() < 120000)
            QThread::usleep(100);
        if (process.state() == QProcess::Running)
            ::kill(pid_t(pid), SIGKILL);
        process.waitForFinished(120000);
        // Whenever the kill came, the file is one of the two whole profiles, never a mixture.
        const QByteArray now = ReadBytes(old);
        QVERIFY2(now == oldBytes || now == completeBytes, qPrintable(QStringLiteral("at %1%").arg(percent)));
        if (now == oldBytes && process.exitStatus() == QProcess::CrashExit)
            ++killedWhileWriting;
        QVERIFY(WriteBytes(old, oldBytes));
    }
    QVERIFY2(killedWhileWriting >= 2, "the write was over before the kill too often to prove anything");

    // The next save that runs to its end replaces the file and leaves nothing else behind.
    QProcess finished;
    finished.start(QStringLiteral(QRV_CLI_PATH), save);
    QVERIFY(finished.waitForFinished(120000));
    QCOMPARE(finished.exitCode(), 0);
    QCOMPARE(ReadBytes(old), completeBytes);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{QStringLiteral("big.qrv"), QStringLiteral("old.qrv")}));
}

QTEST_GUILESS_MAIN(TestKillMidSave)
#include "TestKillMidSave.moc"
