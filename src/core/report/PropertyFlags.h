#pragma once

#include <array>

namespace qrv {

// Which properties an export or a report includes, indexed as the check boxes of those windows.
enum PropertyFlag {
    FlagDefinition = 0,
    FlagWeight = 1,
    FlagTolerableRisk = 2,
    FlagDueDate = 3,
    FlagRiskManagementNotes = 4,
    FlagBudgetNotes = 5,
    FlagBudgetValue = 6,
    FlagActualNotes = 7,
    FlagActualValue = 8,
    FlagAmountLeft = 9,
    FlagManagers = 10,
    FlagReferences = 11,
    FlagSubrisks = 12,
    PropertyFlagCount = 13
};

using PropertyFlags = std::array<bool, PropertyFlagCount>;

inline PropertyFlags AllPropertyFlags(bool value)
{
    PropertyFlags flags;
    flags.fill(value);
    return flags;
}

} // namespace qrv
