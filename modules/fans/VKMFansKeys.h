#pragma once
// Names the fans module's parts agree on: its notifications, its settings keys
// and its modelData keys.
#include <QString>

namespace fans {

inline const QString kModuleId = QStringLiteral("com.brantholm.vkmFans");

// Settings announced by the view controller (object: the value as a number).
inline const QString kMenuBarText = QStringLiteral("VKM_FANS_MenuBarText");
inline const QString kShowGraph = QStringLiteral("VKM_FANS_ShowGraph");
inline const QString kMenuBarGaugeType = QStringLiteral("VKM_FANS_MenuBarGaugeType");
inline const QString kIconSubItemsChanged = QStringLiteral("VKM_FANS_IconSubItemsChanged");
// Asks the view controller to rebuild the fan pop-up.
inline const QString kNeedToUpdatePopUp = QStringLiteral("VKMFANSNeedToUpdatePopUpSelectedDisks");

// Keys of the module's settings dictionary.
inline const QString kPrefMenuBarText = QStringLiteral("menuBarText");
inline const QString kPrefSubItems = QStringLiteral("subItemsDisplayed");
inline const QString kPrefShowGraph = QStringLiteral("showGraph");
inline const QString kPrefSelected = QStringLiteral("selectedFansForMenuBar");
inline const QString kPrefGaugeType = QStringLiteral("gaugeType");

// modelData: one entry per fan key, and the entry the menu bar shows.
inline const QString kSelectedFan = QStringLiteral("selectedFan");
// The choice of the fan turning at the highest fraction of its maximum.
inline const QString kMaxFansValue = QStringLiteral("MAX_FANS_VALUE");

// Menu-bar text cells: the percentage, the speed, none.
constexpr qint64 kTextPercentage = 0;
constexpr qint64 kTextSpeed = 1;
constexpr qint64 kTextNone = 2;

// Sub-items mask of the menu-bar view.
constexpr qint64 kSubItemText = 1;
constexpr qint64 kSubItemGauge = 2;
constexpr qint64 kSubItemName = 4;

}  // namespace fans
