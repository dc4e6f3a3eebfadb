#include "common/modules/VKMGenericPreferenceNotificationview.h"

#include "common/modules/VKMLocalization.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "platform/core/Process.h"

VKMGenericPreferenceNotificationview::VKMGenericPreferenceNotificationview(QWidget* parent) : QWidget(parent) {}

void VKMGenericPreferenceNotificationview::awakeFromNib() {
  isWidgetBS_ = tv::process::extensionPointIdentifier() == QStringLiteral("com.apple.widgetkit-extension");
}

QString VKMGenericPreferenceNotificationview::VKMLoc(const QString& key) const {
  return vkm::localizedString(this, key);
}

void VKMGenericPreferenceNotificationview::setVkmPreferencesDefault(VKMPreferencesForModules* store) {
  vkmPreferencesDefault_ = store;
  loadPreferences();
}

VKMPreferencesForModules* VKMGenericPreferenceNotificationview::vkmPreferencesDefault() const {
  return vkmPreferencesDefault_.data();
}
