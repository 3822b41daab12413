#pragma once

#include "util/UserPrompts.h"

#include <QStringList>

#include <deque>

// Answers the program's prompts from a script and records what was asked. A prompt that finds
// no scripted answer fails the test at once instead of waiting for a user.
class ScriptedPrompts final : public qrv::UserPrompts {
public:
    QStringList Messages;  // every ShowMessage text, in order
    QStringList Questions; // every AskYesNo and InputString prompt, in order
    std::deque<bool> YesNoAnswers;
    std::deque<QString> InputAnswers;
    std::deque<QString> FileAnswers;
    QStringList OpenedDocuments;
    QStringList StartedPrograms;
    bool Unanswered = false; // set when a prompt found no scripted answer

    void ShowMessage(const QString& text) override { Messages.append(text); }
    bool AskYesNo(const QString& text) override
    {
        Questions.append(text);
        if (YesNoAnswers.empty()) {
            Unanswered = true;
            return false;
        }
        const bool answer = YesNoAnswers.front();
        YesNoAnswers.pop_front();
        return answer;
    }
    QString InputString(const QString& prompt, const QString& defaultValue) override
    {
        Questions.append(prompt);
        LastInputDefault = defaultValue;
        if (InputAnswers.empty()) {
            Unanswered = true;
            return {};
        }
        QString answer = InputAnswers.front();
        InputAnswers.pop_front();
        // A scripted answer of "<default>" accepts what the prompt suggested.
        return answer == QStringLiteral("<default>") ? defaultValue : answer;
    }
    QString ShowOpenFileDialog(const QString& title, const QString&, const QString&, int) override
    {
        return NextFile(title);
    }
    QString ShowSaveFileDialog(const QString& title, const QString&, const QString&, int) override
    {
        return NextFile(title);
    }
    bool OpenDocument(const QString& path) override
    {
        OpenedDocuments.append(path);
        return true;
    }
    bool StartProgram(const QString& program, const QString& argument) override
    {
        StartedPrograms.append(program + u' ' + argument);
        return true;
    }

    QString LastInputDefault;

private:
    QString NextFile(const QString& title)
    {
        Questions.append(title);
        if (FileAnswers.empty()) {
            Unanswered = true;
            return {};
        }
        QString answer = FileAnswers.front();
        FileAnswers.pop_front();
        return answer;
    }
};
