#pragma once

#include <QString>

namespace qrv {

// A file path or web address attached to a risk.
struct Reference {
    QString Name;
    bool IsURL = true;

    Reference Clone() const { return *this; }
    bool operator==(const Reference&) const = default;
};

} // namespace qrv
