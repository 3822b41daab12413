#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextDocument>

namespace qrv {

// Multi-line texts of the model keep CR LF line breaks (so profile files keep them); a text box
// works with "\n".
inline QString NotesForEditor(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

inline QString NotesFromEditor(QString text)
{
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

// The box's text with "\n" line breaks and every other character as typed (toPlainText would
// turn non-breaking spaces into plain ones).
inline QString EditorText(const QPlainTextEdit* box)
{
    QString text = box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

} // namespace qrv
