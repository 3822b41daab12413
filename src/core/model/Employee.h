#pragma once

#include <QString>

namespace qrv {

// One member of a profile's staff file. Risks name their managers by `Name`.
struct Employee {
    QString Key;
    QString Name;
    QString Title;
    QString Telephone;
    QString Department;
    QString Notes;

    bool operator==(const Employee&) const = default;
};

} // namespace qrv
