#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/sysmacros.h>

// Targets that no save may replace with a file of its own.

// A named pipe.
inline bool MakePipe(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A device that takes no byte ("No space left on device"): a private node with the numbers of
// /dev/full, so a save that wrongly replaced it would cost only the test's own copy. Needs the
// privilege to make device nodes; false without it.
inline bool MakeFullDevice(const QString& path)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 7)) == 0;
}
