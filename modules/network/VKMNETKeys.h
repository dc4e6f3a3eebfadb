#pragma once
// Names the network module's parts agree on: the interface record's keys, its
// settings keys and its notifications.
#include <QString>
#include <QVariantMap>

namespace net {

inline const QString kModuleId = QStringLiteral("com.brantholm.vkmNET");

// The interface record (modelData).
inline const QString kTotalIn = QStringLiteral("nettotalIN");
inline const QString kTotalOut = QStringLiteral("nettotalOUT");
inline const QString kDeltaIn = QStringLiteral("netdeltaIN");
inline const QString kDeltaOut = QStringLiteral("netdeltaOUT");
inline const QString kLocalIP = QStringLiteral("netLocalIP");
inline const QString kPublicIP = QStringLiteral("netPublicIP");
inline const QString kDeviceName = QStringLiteral("device_name");
inline const QString kInterfaceMenu = QStringLiteral("interface_menu");
inline const QString kSubnetMasks = QStringLiteral("subNetMasks");
inline const QString kMACAddress = QStringLiteral("ActiveMACAddress");
inline const QString kRouter = QStringLiteral("Router");
inline const QString kDNS1 = QStringLiteral("DNS1");
inline const QString kDNS2 = QStringLiteral("DNS2");
// The panels' choice the record was read for, as the refresh found it ("" or
// "Automatic": the primary interface).
inline const QString kChosenInterface = QStringLiteral("chosen_interface");

// Whether two choices name the same interface; `automatic` is the localised
// "Automatic", which the empty choice means too.
inline bool sameChoice(const QString& a, const QString& b, const QString& automatic) {
  const auto isAutomatic = [&](const QString& c) { return c.isEmpty() || c == automatic; };
  return isAutomatic(a) ? isAutomatic(b) : a == b;
}

// Whether `record` was read for `choice`: a refresh that began before the
// user picked another interface was not. A record that does not say counts
// as read for any choice.
inline bool isRecordFor(const QVariantMap& record, const QString& choice, const QString& automatic) {
  const auto it = record.constFind(kChosenInterface);
  return it == record.constEnd() || sameChoice(it.value().toString(), choice, automatic);
}

// Settings of the module (its dictionary in the settings store).
inline const QString kPrefPublicIPServiceURL = QStringLiteral("publicIPServiceURL");
inline const QString kPrefShowDisplayColor = QStringLiteral("showDisplayColor");
inline const QString kPrefIndicatorShape = QStringLiteral("indicatorShape");
inline const QString kPrefNotShowLowTraffic = QStringLiteral("notShowLowTraffic");
inline const QString kPrefArrowDownColor = QStringLiteral("arrowDownColor");
inline const QString kPrefArrowUpColor = QStringLiteral("arrowUpColor");
inline const QString kPrefSubItems = QStringLiteral("subItemsDisplayed");
inline const QString kPrefShowGraph = QStringLiteral("showGraph");
inline const QString kPrefGraphStyle = QStringLiteral("graphStyle");
inline const QString kPrefUnitTraffic = QStringLiteral("unitTraffic");

// Settings announced by the view controller.
inline const QString kArrowStatusChanged = QStringLiteral("VKM_NET_ArrowStatusChanged");
inline const QString kArrowStyleDidChanged = QStringLiteral("VKM_NET_ArrowStyleDidChanged");
inline const QString kShowGraph = QStringLiteral("VKM_NET_ShowGraph");
inline const QString kArrowColorDOWN = QStringLiteral("VKM_NET_ArrowColorDOWN");
inline const QString kArrowColorUP = QStringLiteral("VKM_NET_ArrowColorUP");
inline const QString kMenuBarGaugeType = QStringLiteral("VKM_NET_MenuBarGaugeType");
inline const QString kMenuBarUnitTraffic = QStringLiteral("VKM_NET_MenuBarUnitTraffic");
inline const QString kIconSubItemsChanged = QStringLiteral("VKM_NET_IconSubItemsChanged");

// Parts of the menu-bar item.
constexpr qint64 kSubItemText = 1;
constexpr qint64 kSubItemGauge = 2;
constexpr qint64 kSubItemName = 4;
constexpr qint64 kSubItemIndicators = 8;

// The shape that draws no indicator.
constexpr qint64 kShapeNone = 3;

}  // namespace net
