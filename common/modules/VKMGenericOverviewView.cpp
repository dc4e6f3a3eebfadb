#include "common/modules/VKMGenericOverviewView.h"

#include "common/modules/VKMLocalization.h"

QString VKMGenericOverviewView::VKMLoc(const QString& key) const { return vkm::localizedString(this, key); }
