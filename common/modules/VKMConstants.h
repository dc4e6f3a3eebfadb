#pragma once
// Identifiers every process of the system agrees on.
#include <QString>

namespace vkm {
// The application group whose suite holds every setting and whose container
// carries the cross-process notifications.
inline const QString kAppGroupId = QStringLiteral("Q7WZ4KRDX2.com.brantholm.tallyvane");
// The maker-wide group: the sensor helper's service and a copy of the built-in modules.
inline const QString kMakerGroupId = QStringLiteral("Q7WZ4KRDX2.com.brantholm");
inline const QString kHostBundleId = QStringLiteral("com.brantholm.tallyvane");
// Module view controllers observe it (any sender) and lay their views out
// again; no part of the system posts it today.
inline const QString kModulesViewFrameDidChanged = QStringLiteral("VKMModulesViewFrameDidChanged");
}  // namespace vkm
