#pragma once

#include <QString>

namespace qrv {

// The file dialogs' filter for profiles and exported branches, in the "Description|patterns"
// form that UserPrompts turns into Qt's.
inline const QString ProfileFileFilter = QStringLiteral("Risk Profiles (*.qrv)|*.qrv");

} // namespace qrv
