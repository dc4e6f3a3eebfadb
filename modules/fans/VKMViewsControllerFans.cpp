/*
 * Adapts the shared sensor view controller to the fans: the constructor hands the base a filled
 * key set, and popUpItems() builds the fan choices from the model data current at each call.
 */
#include "modules/fans/VKMViewsControllerFans.h"

#include "common/services/VKMSensorEntries.h"
#include "modules/fans/VKMFansKeys.h"
#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMViewsControllerFans)

namespace {
VKMSensorViewController::Keys fansKeys() {
  VKMSensorViewController::Keys k;
  k.prefMenuBarText = fans::kPrefMenuBarText;
  k.prefSubItems = fans::kPrefSubItems;
  k.prefShowGraph = fans::kPrefShowGraph;
  k.prefSelected = fans::kPrefSelected;
  k.prefGaugeType = fans::kPrefGaugeType;
  k.menuBarText = fans::kMenuBarText;
  k.showGraph = fans::kShowGraph;
  k.menuBarGaugeType = fans::kMenuBarGaugeType;
  k.iconSubItemsChanged = fans::kIconSubItemsChanged;
  k.needToUpdatePopUp = fans::kNeedToUpdatePopUp;
  k.selectedEntry = fans::kSelectedFan;
  // The default choice is also the key of the first item popUpItems() returns, so the default has
  // an entry in that list even when no fan is listed.
  k.defaultChoice = fans::kMaxFansValue;
  k.textHiddenTag = fans::kTextNone;
  k.defaultSubItems = fans::kSubItemGauge | fans::kSubItemName;
  // No graph point while there is nothing to show (no reply, or none now).
  k.historyWhileEmpty = false;
  k.graphReadingWithoutMaximum = true;
  return k;
}
}  // namespace

VKMViewsControllerFans::VKMViewsControllerFans() : VKMSensorViewController(fansKeys()) {}

// Returns pairs of shown title and stored key. The selected-fan entry lies in the same map as the
// fans, so it is skipped by key.
std::vector<std::pair<QString, QString>> VKMViewsControllerFans::popUpItems() const {
  std::vector<std::pair<QString, QString>> items{{VKMLoc(QStringLiteral("Fan with highest rpm")), fans::kMaxFansValue}};
  const QVariantMap data = modelData();
  for (auto it = data.constBegin(); it != data.constEnd(); ++it)
    if (it.key() != fans::kSelectedFan)
      items.emplace_back(VKMLoc(it.value().toMap().value(vkm::sensors::kTitle).toString()), it.key());
  return items;
}
