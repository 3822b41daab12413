#pragma once

#include <QString>

namespace qrv {

class UserPrompts;

// Starts the configured web browser with one argument (a web address or a report file), as a
// program and never through a shell. When it cannot start, the user is told to set the browser's
// path in Tools/Options; returns whether it started.
bool OpenInWebBrowser(UserPrompts& prompts, const QString& webBrowserPath, const QString& argument);

// Whether a web reference may go to the browser: only http, https, ftp and mailto addresses (the
// schemes the HTML report links), blanks around it ignored. A received profile can hold any text.
bool IsOpenableWebAddress(const QString& address);

// Opens a web reference in the browser when its scheme is one of those above; any other address
// is not opened and the user is told why.
bool OpenWebReference(UserPrompts& prompts, const QString& webBrowserPath, const QString& address);

} // namespace qrv
