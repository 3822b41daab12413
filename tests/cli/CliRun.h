#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One run of the command-line tool: its exit status (-1 when it crashed) and what it wrote.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// What a started run of the tool ended with (waits up to a minute).
inline Run Finish(QProcess& process)
{
    process.waitForFinished(60000);
    Run run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

inline Run Cli(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(QRV_CLI_PATH), arguments);
    return Finish(process);
}
