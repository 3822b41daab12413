#pragma once

#include <QString>

class QWidget;

namespace qrv {

// Everything that waits for the user or leaves the program goes through this one seam, so tests
// can script the user's answers and see what was asked.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    // A message box with the information icon and OK, titled "Quorvane".
    virtual void ShowMessage(const QString& text) = 0;
    // A question with Yes and No, Yes the default button unless `defaultYes` is false; true for Yes.
    virtual bool AskYesNo(const QString& text, bool defaultYes = true) = 0;
    // A one-line prompt; the text entered, or empty text when the user cancelled.
    virtual QString InputString(const QString& prompt, const QString& defaultValue) = 0;
    // File dialogs; the chosen path, or empty text when cancelled. `filter` is in the form
    // "Risk Profiles (*.qrv)|*.qrv"; `filterIndex` counts from 1.
    virtual QString ShowOpenFileDialog(const QString& title, const QString& initialPath, const QString& filter,
                                       int filterIndex) = 0;
    virtual QString ShowSaveFileDialog(const QString& title, const QString& initialPath, const QString& filter,
                                       int filterIndex) = 0;
    // Opens a document with the desktop's application for its type; false on failure.
    virtual bool OpenDocument(const QString& path) = 0;
    // Starts a program with one argument, never through a shell; false on failure.
    virtual bool StartProgram(const QString& program, const QString& argument) = 0;
    // Prints the window's image on one page: on the default printer, or, without one, into a PDF
    // file the user chooses. Empty text when printed or when the user cancelled the file, else
    // what went wrong.
    virtual QString PrintWindow(QWidget& window) = 0;
};

} // namespace qrv
