/*
 * Opens web references and other arguments in the configured browser, speaking to the user only
 * through UserPrompts. OpenWebReference checks the scheme with IsOpenableWebAddress, then passes
 * the trimmed address to OpenInWebBrowser, which starts the browser or shows one message.
 */
#include "WebBrowser.h"

#include "UserPrompts.h"
#include "util/TextRoutines.h"

namespace qrv {

bool OpenInWebBrowser(UserPrompts& prompts, const QString& webBrowserPath, const QString& argument)
{
    // An argument that begins with "-" would reach the browser as an option, not an address; some
    // browsers trim blanks first, so a leading blank does not hide it.
    if (!argument.trimmed().startsWith(u'-') && prompts.StartProgram(webBrowserPath, argument))
        return true;
    // Reached both when the argument begins with "-" and when StartProgram fails, so a refused
    // argument gets the same message.
    prompts.ShowMessage(QStringLiteral("Your Web Browser ('") + webBrowserPath + QStringLiteral("') could not be found.") +
                        LineBreak + LineBreak +
                        QStringLiteral("Please enter the path in the Tools/Options window and try again."));
    return false;
}

bool IsOpenableWebAddress(const QString& address)
{
    static const QStringView schemes[] = {u"http:", u"https:", u"ftp:", u"mailto:"};
    const QString trimmed = address.trimmed();
    for (QStringView scheme : schemes) {
        // Case is ignored, so " HTTPS:x" passes; "file:" does not.
        if (trimmed.startsWith(scheme, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool OpenWebReference(UserPrompts& prompts, const QString& webBrowserPath, const QString& address)
{
    if (!IsOpenableWebAddress(address)) {
        prompts.ShowMessage(QStringLiteral("The URL '") + address + QStringLiteral("' was not opened.") + LineBreak +
                            LineBreak +
                            QStringLiteral("Only addresses that begin with http:, https:, ftp: or mailto: are opened "
                                           "in the Web Browser."));
        return false;
    }
    // Trimmed here as well, so the browser gets the address that was checked, without the blanks
    // around it.
    return OpenInWebBrowser(prompts, webBrowserPath, address.trimmed());
}

} // namespace qrv
