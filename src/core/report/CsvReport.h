#pragma once

#include "PropertyFlags.h"

#include <QString>

namespace qrv {

class Risk;

// The comma-separated report: a header line and one line per risk of `risk`'s subtree whose
// Report flag is set, each ending with CR LF. Text fields are quoted, a quote inside doubled.
QString MakeCsvReport(const Risk& risk, const PropertyFlags& flags);

// Writes the file atomically; returns the empty text or the message to show.
QString WriteCsvReport(const QString& path, const Risk& risk, const PropertyFlags& flags);

} // namespace qrv
