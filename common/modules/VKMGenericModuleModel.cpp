/*
 * Keeps a module's latest data dictionary and announces each replacement. setModelData stores
 * before it emits, so a slot that reads modelData() back finds the new dictionary, or a later one,
 * and not the one just replaced.
 */
#include "common/modules/VKMGenericModuleModel.h"

#include "common/modules/VKMLocalization.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/NotificationCenter.h"

TV_REGISTER_CLASS(VKMGenericModuleModel)

VKMGenericModuleModel::VKMGenericModuleModel() = default;

VKMGenericModuleModel::~VKMGenericModuleModel() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

void VKMGenericModuleModel::init() {
  setModelData(QVariantMap());
  registerNotification();
}

QString VKMGenericModuleModel::VKMLoc(const QString& key) const { return vkm::localizedString(this, key); }

void VKMGenericModuleModel::setModelData(const QVariantMap& modelData) {
  modelData_.set(modelData);
  Q_EMIT modelDataChanged(modelData);
}
