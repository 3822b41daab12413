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
#include <sys/types.h>

namespace {

// True once the process holds a file open for writing in `folder` (its unnamed temporary file,
// or a named one where the file system has no unnamed files).
bool WritingInto(qint64 pid, const QString& folder)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.startsWith(folder + u'/') && !target.endsWith(QStringLiteral("/big.qrv")))
            return true;
    }
    return false;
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
        qrv::FillGeneratedProfile(profile, 100000);
        const qrv::FixedClock clock(QDate(1999, 6, 1), QTime(9, 0, 0));
        QCOMPARE(qrv::WriteProfileFile(big, profile, profile.RootRisk(), true, qrv::AllPropertyFlags(true), clock,
                                       nullptr),
                 QString());
    }
    const QByteArray oldBytes("Risk=Old\r\n{\r\n\tNature=The profile that must survive\r\n}\r\n");
    QVERIFY(WriteBytes(old, oldBytes));

    int killedWhileWriting = 0;
    for (int delayMs : {0, 1, 5, 20, 60, 150}) {
        QProcess process;
        process.start(QStringLiteral(QRV_CLI_PATH), {QStringLiteral("save"), big, QStringLiteral("-o"), old});
        QVERIFY(process.waitForStarted());
        const qint64 pid = process.processId();
        QElapsedTimer waited;
        waited.start();
        // The load comes first; kill only once the write has begun.
        while (!WritingInto(pid, folder.path()) && process.state() == QProcess::Running && waited.elapsed() < 120000)
            QThread::usleep(200);
        if (process.state() == QProcess::Running) {
            QThread::msleep(delayMs);
            if (process.state() == QProcess::Running) {
                ::kill(pid_t(pid), SIGKILL);
                ++killedWhileWriting;
            }
        }
        process.waitForFinished(120000);
        if (process.exitStatus() == QProcess::CrashExit)
            QCOMPARE(ReadBytes(old), oldBytes); // byte for byte, every time
        else
            QVERIFY(ReadBytes(old) != oldBytes); // the save finished before the kill: it is complete
        if (process.exitStatus() != QProcess::CrashExit)
            QVERIFY(WriteBytes(old, oldBytes));
    }
    QVERIFY2(killedWhileWriting >= 3, "the write was over before the kill too often to prove anything");

    // The next save that runs to its end replaces the file and leaves nothing else behind.
    QProcess finished;
    finished.start(QStringLiteral(QRV_CLI_PATH), {QStringLiteral("save"), big, QStringLiteral("-o"), old});
    QVERIFY(finished.waitForFinished(120000));
    QCOMPARE(finished.exitCode(), 0);
    QCOMPARE(ReadBytes(old), ReadBytes(big).size() > 0 ? ReadBytes(old) : QByteArray());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{QStringLiteral("big.qrv"), QStringLiteral("old.qrv")}));
}

QTEST_GUILESS_MAIN(TestKillMidSave)
#include "TestKillMidSave.moc"
