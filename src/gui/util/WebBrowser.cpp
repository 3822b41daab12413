#include "WebBrowser.h"

#include "UserPrompts.h"
#include "util/TextRoutines.h"

namespace qrv {

bool OpenInWebBrowser(UserPrompts& prompts, const QString& webBrowserPath, const QString& argument)
{
    // An argument that begins with "-" would reach the browser as an option, not an address.
    if (!argument.startsWith(u'-') && prompts.StartProgram(webBrowserPath, argument))
        return true;
    prompts.ShowMessage(QStringLiteral("Your Web Browser ('") + webBrowserPath + QStringLiteral("') could not be found.") +
                        LineBreak + LineBreak +
                        QStringLiteral("Please enter the path in the Tools/Options window and try again."));
    return false;
}

} // namespace qrv
