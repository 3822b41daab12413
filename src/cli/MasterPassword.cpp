/*
 * Reads a new master password and its confirmation, with the echo turned off on a terminal, and
 * checks both against the password rules. Only the hash is stored, under MasterPassword in the
 * settings file. The typed bytes are overwritten by Wipe as soon as they are decoded. The QString
 * copies are overwritten by WipeSecret on every return. While echo is off, handlers for SIGINT and
 * SIGTERM restore the terminal's settings before the process ends.
 */
#include "MasterPassword.h"

#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "app/PasswordHash.h"

#include <QString>

#include <csignal>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace qrv {

namespace {

// Longer entries are cut here; they are refused by the length rule anyway.
constexpr size_t kMaximumEntry = 256;

// Overwrites a secret before its memory is given back.
void Wipe(std::string& text)
{
    // Writing through a volatile pointer keeps the zeroing stores from being dropped even though
    // the string is cleared right after.
    volatile char* bytes = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        bytes[i] = 0;
    text.clear();
}

// The terminal's settings while echo is off, so an interrupt can give the echo back.
struct termios savedTerminal;
// Set only between silencing the terminal and restoring it, so the handler restores settings only
// while they were changed.
volatile std::sig_atomic_t echoOff = 0;

extern "C" void RestoreEchoAndStop(int signal)
{
    if (echoOff)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    // The default action is put back and the signal raised again, so the process ends as that
    // signal would have ended it.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// One line without its line end; false at the end of the input before any character.
bool ReadLine(std::FILE* in, std::string& line)
{
    line.clear();
    int c = 0;
    bool any = false;
    // Characters past kMaximumEntry are still read up to the newline, so the rest of a long line
    // is not taken as the confirmation.
    while ((c = std::fgetc(in)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (line.size() < kMaximumEntry)
            line.push_back(char(c));
    }
    // A line ending in CR LF loses its CR too.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

// Prompts on `err` only on a terminal. From a pipe or file it reads one line with no prompt and no
// terminal change.
bool ReadSecret(std::FILE* in, std::FILE* err, const char* prompt, std::string& secret)
{
    const int fd = fileno(in);
    if (!isatty(fd))
        return ReadLine(in, secret);

    std::fputs(prompt, err);
    std::fflush(err);
    if (tcgetattr(fd, &savedTerminal) != 0)
        return false;
    struct termios silent = savedTerminal;
    silent.c_lflag &= ~tcflag_t(ECHO);
    // ECHONL keeps the Enter key's newline visible, so the next prompt starts on its own line.
    silent.c_lflag |= ECHONL;
    // The handlers go in before echo is turned off and the previous ones come back after it is
    // restored.
    auto* previousInt = std::signal(SIGINT, RestoreEchoAndStop);
    auto* previousTerm = std::signal(SIGTERM, RestoreEchoAndStop);
    echoOff = 1;
    tcsetattr(fd, TCSAFLUSH, &silent);
    const bool read = ReadLine(in, secret);
    tcsetattr(fd, TCSAFLUSH, &savedTerminal);
    echoOff = 0;
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    return read;
}

int Fail(std::FILE* err, const QString& message)
{
    std::fputs(QString(QStringLiteral("quorvane-cli: ") + message + u'\n').toUtf8().constData(), err);
    return 1;
}

} // namespace

int SetMasterPassword(std::FILE* in, std::FILE* out, std::FILE* err)
{
    std::string entry;
    std::string confirmation;
    // The confirmation is only asked for when a first line was read.
    if (ReadSecret(in, err, "Master password: ", entry))
        ReadSecret(in, err, "Confirm master password: ", confirmation);
    QString password = QString::fromUtf8(entry.data(), qsizetype(entry.size()));
    QString again = QString::fromUtf8(confirmation.data(), qsizetype(confirmation.size()));
    Wipe(entry);
    Wipe(confirmation);
    // However the command ends, the typed texts are overwritten.
    struct WipeOnReturn {
        QString& first;
        QString& second;
        ~WipeOnReturn()
        {
            WipeSecret(first);
            WipeSecret(second);
        }
    } wipe{password, again};

    if (!IsValidPassword(password))
        return Fail(err, PasswordRulesText());
    if (again.isEmpty())
        return Fail(err, QStringLiteral("Please re-enter your new password for confirmation"));
    QString passwordCapitals = password.toUpper();
    QString againCapitals = again.toUpper();
    // Both are compared in capitals, so "Secret9" confirms "SECRET9"; the capital copies are wiped
    // at once.
    const bool match = againCapitals == passwordCapitals;
    WipeSecret(passwordCapitals);
    WipeSecret(againCapitals);
    if (!match)
        return Fail(err, QStringLiteral("The passwords do not match. Please re-enter the confirmation password"));

    const QString hash = HashPassword(password);
    const QString path = SettingsFilePath();
    // An empty hash counts as a failure to save, like a failed write.
    if (hash.isEmpty() || !WriteIniString(path, SettingsSection, QStringLiteral("MasterPassword"), hash))
        return Fail(err, QStringLiteral("Error: The master password could not be saved to the settings file '") + path +
                             u'\'');
    std::fputs(QString(QStringLiteral("The master password has been saved to '") + path + QStringLiteral("'.\n"))
                   .toUtf8()
                   .constData(),
               out);
    return 0;
}

} // namespace qrv
