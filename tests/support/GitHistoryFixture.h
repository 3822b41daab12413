#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A git repository in a temporary folder holding a profile with four commits (fixed authors and
// dates), a rename of the file, a rename of a risk and an uncommitted change:
//   01/03/1999 "First version"  Plan.qrv: Plan (tolerable 50) > Alpha present, Beta present
//   01/04/1999 "Alpha treated"  Alpha eliminated
//   01/05/1999 "Renamed"        Plan.qrv becomes Scheme.qrv
//   01/06/1999 "Beta is Gamma"  tolerable 40, Beta renamed Gamma, Delta (eliminated) added
//   working copy (01/07/1999)   Gamma eliminated
// The folder lies outside any other repository (the system's temporary folder).
class GitHistoryFixture {
public:
    struct Risk {
        QString name;
        bool present;
    };

    // An empty repository.
    bool Init()
    {
        root_ = folder_.filePath(QStringLiteral("repo"));
        return QDir().mkpath(root_) && Git({QStringLiteral("init"), QStringLiteral("-q")});
    }

    bool Create()
    {
        return Init() && Write(QStringLiteral("Plan.qrv"), 50, {{QStringLiteral("Alpha"), true}, {QStringLiteral("Beta"), true}}) &&
               Git({QStringLiteral("add"), QStringLiteral("Plan.qrv")}) && Commit("1999-03-01", "First version") &&
               Write(QStringLiteral("Plan.qrv"), 50, {{QStringLiteral("Alpha"), false}, {QStringLiteral("Beta"), true}}) &&
               Commit("1999-04-01", "Alpha treated") &&
               Git({QStringLiteral("mv"), QStringLiteral("Plan.qrv"), QStringLiteral("Scheme.qrv")}) &&
               Commit("1999-05-01", "Renamed") &&
               Write(QStringLiteral("Scheme.qrv"), 40,
                     {{QStringLiteral("Alpha"), false}, {QStringLiteral("Gamma"), true}, {QStringLiteral("Delta"), false}}) &&
               Commit("1999-06-01", "Beta is Gamma") &&
               Write(QStringLiteral("Scheme.qrv"), 40,
                     {{QStringLiteral("Alpha"), false}, {QStringLiteral("Gamma"), false}, {QStringLiteral("Delta"), false}}) &&
               SetModified(QStringLiteral("Scheme.qrv"), QDateTime(QDate(1999, 7, 1), QTime(12, 0)));
    }

    QString Root() const { return root_; }
    QString FilePath(const QString& name) const { return root_ + u'/' + name; }
    QString TemporaryPath(const QString& name) const { return folder_.filePath(name); }

    // The full id of a revision ("HEAD~1"), or empty.
    QString Id(const QString& revision)
    {
        QString out;
        Git({QStringLiteral("rev-parse"), revision}, &out);
        return out.trimmed();
    }

    bool Git(const QStringList& arguments, QString* out = nullptr, const QString& date = QString(),
             const QString& folder = QString())
    {
        QProcess git;
        git.setWorkingDirectory(folder.isEmpty() ? root_ : folder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Nobody's own git settings take part.
        environment.insert(QStringLiteral("HOME"), folder_.path());
        environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
        environment.insert(QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("Ann Author"));
        environment.insert(QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("ann@example.com"));
        environment.insert(QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("Ann Author"));
        environment.insert(QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("ann@example.com"));
        if (!date.isEmpty()) {
            environment.insert(QStringLiteral("GIT_AUTHOR_DATE"), date);
            environment.insert(QStringLiteral("GIT_COMMITTER_DATE"), date);
        }
        git.setProcessEnvironment(environment);
        git.start(QStringLiteral("git"), arguments);
        if (!git.waitForFinished(60000) || git.exitStatus() != QProcess::NormalExit || git.exitCode() != 0)
            return false;
        if (out)
            *out = QString::fromUtf8(git.readAllStandardOutput());
        return true;
    }

    // Commits every file of the work tree, dated `day` (yyyy-mm-dd).
    bool Commit(const char* day, const char* subject)
    {
        return Git({QStringLiteral("add"), QStringLiteral("-A")}) &&
               Git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-a"), QStringLiteral("-m"),
                    QString::fromUtf8(subject)},
                   nullptr, QString::fromUtf8(day) + QStringLiteral("T10:00:00+00:00"));
    }

    // A profile whose top risk (weight 1 each below) has the given tolerable level and subrisks.
    bool Write(const QString& name, int tolerable, const QList<Risk>& risks)
    {
        QString text = QStringLiteral("Risk=Plan\r\n{\r\n\tIs100PerCentRisk=True\r\n\tWeight=1\r\n\tTolerableRisk=%1\r\n")
                           .arg(tolerable);
        for (const Risk& risk : risks) {
            text += QStringLiteral("\tRisk=%1\r\n\t{\r\n\t\tIs100PerCentRisk=%2\r\n\t\tWeight=1\r\n\t\tTolerableRisk=10\r\n\t}\r\n")
                        .arg(risk.name, risk.present ? QStringLiteral("True") : QStringLiteral("False"));
        }
        text += QStringLiteral("}\r\n");
        QFile file(FilePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
    }

    bool SetModified(const QString& name, const QDateTime& when)
    {
        QFile file(FilePath(name));
        return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
    }

private:
    QTemporaryDir folder_;
    QString root_;
};
