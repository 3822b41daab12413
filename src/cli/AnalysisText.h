#pragma once

#include "analysis/ProfileHealth.h"
#include "analysis/WhereToAct.h"

#include <QByteArrayView>

#include <functional>
#include <vector>

namespace qrv {

// Receives the output in pieces, in order.
using OutputSink = std::function<void(QByteArrayView)>;

// The `rank` rows as an aligned table with a heading line, or as a JSON array. Written a line at
// a time: a risk's full name is made only for its own line (in a deep tree the full names are
// far more text than the profile).
void WriteRankTable(const std::vector<ActionRow>& rows, const OutputSink& sink);
void WriteRankJson(const std::vector<ActionRow>& rows, const OutputSink& sink);

// The `check` findings one a line with a closing count, or as a JSON array, each written as it
// is handed over.
class FindingsWriter {
public:
    FindingsWriter(bool json, OutputSink sink);
    void Add(const Finding& finding);
    // The closing count (or the JSON array's end).
    void Finish();
    qsizetype Count() const { return count_; }

private:
    bool json_;
    OutputSink sink_;
    qsizetype count_ = 0;
    qsizetype problems_ = 0;
};

} // namespace qrv
