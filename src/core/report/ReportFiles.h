#pragma once

#include "util/TextCodec.h"

#include <QDate>
#include <QString>

#include <functional>

namespace qrv {

// NumberToText, quicker for whole amounts (the usual case in a report).
QString ReportNumber(double value);

// The Reports folder's file named after the date: [folder]/yyyymmdd.html.
QString DefaultReportPath(const QString& reportsFolder, QDate today);

// True when both paths name the same file (after resolving links, or as clean absolute paths
// when a file does not exist yet).
bool IsSameFile(const QString& path, const QString& otherPath);

// Export and reports never replace the open profile's own file.
QString OpenProfileFileMessage(const QString& path);

// Receives a report's text piece by piece; no piece splits a character.
using TextSink = std::function<void(QStringView)>;
// `written`: the encoding the text goes out in (a page declares it; most texts ignore it).
using TextProducer = std::function<void(const TextSink&, TextEncoding written)>;

// The whole text of a producer.
QString CollectText(const TextProducer& produce, TextEncoding written = TextEncoding::Windows1252);
// The same, produced for the encoding EncodeText then writes it in.
QString CollectEncodedText(const TextProducer& produce);

// Writes the produced text atomically in the program's encoding (as EncodeText), so a failure
// keeps any older file of that name. The text is encoded piece by piece and goes to the file in
// pieces, so neither the text nor its bytes are ever held whole. `produce` is called again when
// the text needs UTF-8. Returns the empty text or "Error n:" + line break + the description.
// `expectedBytes`: the size if known (a small report's buffer gets just that room).
QString WriteReportFile(const QString& path, const TextProducer& produce, qsizetype expectedBytes = 0);

} // namespace qrv
