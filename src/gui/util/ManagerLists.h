#pragma once

#include <QString>

class QComboBox;

namespace qrv {

class Profile;

// "(not set)" first, then every staff member's name, sorted ignoring capitals.
void FillManagerList(QComboBox* list, const Profile& profile);
// Selects the entry equal to the manager's name ignoring capitals, else "(not set)".
void ShowRiskManager(QComboBox* list, const QString& manager);
// The manager chosen in the list: empty for "(not set)".
QString ChosenManager(const QComboBox* list);

inline const QString NotSetEntry = QStringLiteral("(not set)");

} // namespace qrv
