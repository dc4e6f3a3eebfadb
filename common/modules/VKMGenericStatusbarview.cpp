#include "common/modules/VKMGenericStatusbarview.h"

#include "common/modules/VKMLocalization.h"

VKMGenericStatusbarview::VKMGenericStatusbarview(QWidget* parent) : tv::View(parent) {}

QString VKMGenericStatusbarview::VKMLoc(const QString& key) const { return vkm::localizedString(this, key); }
