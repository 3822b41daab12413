#pragma once

#include <QString>

namespace qrv {

class UserPrompts;

// Starts the configured web browser with one argument (a web address or a report file), as a
// program and never through a shell. When it cannot start, the user is told to set the browser's
// path in Tools/Options; returns whether it started.
bool OpenInWebBrowser(UserPrompts& prompts, const QString& webBrowserPath, const QString& argument);

} // namespace qrv
