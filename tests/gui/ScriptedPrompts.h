#pragma once

#include "util/PrintWindow.h"
#include "util/UserPrompts.h"

#include <QWidget>

#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <deque>
#include <functional>

// Answers the program's prompts from a script and records what was asked. Every prompt must be
// scripted: a message that was not expected, or a question, text prompt or file dialog without a
// scripted answer, fails the running test where it happens; answers or expected messages left
// over fail it when the script is destroyed (in the fixture's cleanup).
class ScriptedPrompts final : public qrv::UserPrompts {
public:
    // A message the test expects: its exact text, or a pattern for one that ends in the system's
    // own description of an error.
    struct Expected {
        Expected(const QString& text) : Text(text) {}
        Expected(const char16_t* text) : Text(QString::fromUtf16(text)) {}
        Expected(const QRegularExpression& pattern) : Pattern(pattern), IsPattern(true) {}
        bool Matches(const QString& shown) const
        {
            return IsPattern ? Pattern.match(shown).hasMatch() : shown == Text;
        }
        QString Describe() const { return IsPattern ? QStringLiteral("pattern ") + Pattern.pattern() : Text; }
        QString Text;
        QRegularExpression Pattern;
        bool IsPattern = false;
    };

    QStringList Messages;  // every ShowMessage text, in order
    QStringList Questions; // every AskYesNo and InputString prompt and file dialog title, in order
    std::deque<Expected> ExpectedMessages; // each ShowMessage must match the next one
    std::deque<bool> YesNoAnswers;
    std::deque<QString> InputAnswers;
    std::deque<QString> FileAnswers;
    QStringList OpenedDocuments;
    QStringList StartedPrograms;
    bool OpenDocumentResult = true; // what OpenDocument and StartProgram report back
    bool StartProgramResult = true;
    QString LastInputDefault;
    QString LastFileDialogPath; // where the last file dialog opened
    // Where PrintWindow writes the page, as a PDF file; printing without it fails the test.
    QString PrintFile;
    int PrintedPages = 0;
    bool LastYesNoDefault = true;
    // Runs while any prompt is open, as the timers (autosave) do in a real prompt's event loop.
    std::function<void()> DuringPrompt;

    ScriptedPrompts() = default;
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;
    ~ScriptedPrompts() override { VerifyAllUsed(); }

    // Fails the running test when a scripted answer or an expected message was not used, and
    // forgets them so the failure is reported once.
    void VerifyAllUsed()
    {
        QString left;
        for (const Expected& message : ExpectedMessages)
            left += QStringLiteral("\n  message: ") + message.Describe();
        for (bool answer : YesNoAnswers)
            left += QStringLiteral("\n  yes/no answer: ") + (answer ? QStringLiteral("Yes") : QStringLiteral("No"));
        for (const QString& answer : InputAnswers)
            left += QStringLiteral("\n  text answer: ") + answer;
        for (const QString& answer : FileAnswers)
            left += QStringLiteral("\n  file answer: ") + answer;
        ExpectedMessages.clear();
        YesNoAnswers.clear();
        InputAnswers.clear();
        FileAnswers.clear();
        if (!left.isEmpty())
            Fail(QStringLiteral("Scripted but never asked for:") + left);
    }

    void ShowMessage(const QString& text) override
    {
        if (DuringPrompt)
            DuringPrompt();
        Messages.append(text);
        if (ExpectedMessages.empty()) {
            Fail(QStringLiteral("Unexpected message: ") + text);
            return;
        }
        const Expected expected = ExpectedMessages.front();
        ExpectedMessages.pop_front();
        if (!expected.Matches(text))
            Fail(QStringLiteral("Message\n  shown:    ") + text + QStringLiteral("\n  expected: ") + expected.Describe());
    }
    bool AskYesNo(const QString& text, bool defaultYes = true) override
    {
        if (DuringPrompt)
            DuringPrompt();
        Questions.append(text);
        LastYesNoDefault = defaultYes;
        if (YesNoAnswers.empty()) {
            Fail(QStringLiteral("Unscripted question: ") + text);
            return false;
        }
        const bool answer = YesNoAnswers.front();
        YesNoAnswers.pop_front();
        return answer;
    }
    QString InputString(const QString& prompt, const QString& defaultValue) override
    {
        if (DuringPrompt)
            DuringPrompt();
        Questions.append(prompt);
        LastInputDefault = defaultValue;
        if (InputAnswers.empty()) {
            Fail(QStringLiteral("Unscripted text prompt: ") + prompt);
            return {};
        }
        QString answer = InputAnswers.front();
        InputAnswers.pop_front();
        // A scripted answer of "<default>" accepts what the prompt suggested.
        return answer == QStringLiteral("<default>") ? defaultValue : answer;
    }
    QString ShowOpenFileDialog(const QString& title, const QString& initialPath, const QString&, int) override
    {
        LastFileDialogPath = initialPath;
        return NextFile(title);
    }
    QString ShowSaveFileDialog(const QString& title, const QString& initialPath, const QString&, int) override
    {
        LastFileDialogPath = initialPath;
        return NextFile(title);
    }
    bool OpenDocument(const QString& path) override
    {
        OpenedDocuments.append(path);
        return OpenDocumentResult;
    }
    bool StartProgram(const QString& program, const QString& argument) override
    {
        StartedPrograms.append(program + u' ' + argument);
        return StartProgramResult;
    }

    QString PrintWindow(QWidget& window) override
    {
        Questions.append(QStringLiteral("Print"));
        if (PrintFile.isEmpty()) {
            Fail(QStringLiteral("Unscripted printing of ") + window.objectName());
            return {};
        }
        ++PrintedPages;
        return qrv::PrintWidgetToPdf(window, PrintFile);
    }

private:
    QString NextFile(const QString& title)
    {
        if (DuringPrompt)
            DuringPrompt();
        Questions.append(title);
        if (FileAnswers.empty()) {
            Fail(QStringLiteral("Unscripted file dialog: ") + title);
            return {};
        }
        QString answer = FileAnswers.front();
        FileAnswers.pop_front();
        return answer;
    }
    static void Fail(const QString& why)
    {
        // Records the failure against the running test; the program goes on with an empty answer.
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
    }
};
