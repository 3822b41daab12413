#pragma once

#include "UserPrompts.h"

class QWidget;

namespace qrv {

// The real prompts: message boxes, the text prompt window, file dialogs, the desktop launcher.
class DesktopPrompts final : public UserPrompts {
public:
    void ShowMessage(const QString& text) override;
    bool AskYesNo(const QString& text, bool defaultYes = true) override;
    QString InputString(const QString& prompt, const QString& defaultValue) override;
    QString ShowOpenFileDialog(const QString& title, const QString& initialPath, const QString& filter,
                               int filterIndex) override;
    QString ShowSaveFileDialog(const QString& title, const QString& initialPath, const QString& filter,
                               int filterIndex) override;
    bool OpenDocument(const QString& path) override;
    bool StartProgram(const QString& program, const QString& argument) override;
    QString PrintWindow(QWidget& window) override;
};

// "Risk Profiles (*.qrv)|*.qrv" as the name filters of a Qt file dialog.
QStringList FileDialogFilters(const QString& filter);

} // namespace qrv
