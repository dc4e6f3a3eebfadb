#include "common/modules/VKMGenericStatusbarview.h"

#include "common/kit/VKMColor.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "common/modules/VKMLocalization.h"
#include "platform/bundle/Binding.h"

VKMGenericStatusbarview::VKMGenericStatusbarview(QWidget* parent) : tv::View(parent) {}

QString VKMGenericStatusbarview::VKMLoc(const QString& key) const { return vkm::localizedString(this, key); }

void VKMGenericStatusbarview::bindStatusColors(VKMColor* colors, std::initializer_list<QObject*> gauges,
                                               const char* labelColorProperty, VKMModuleNameStatusBarView* name,
                                               const QString& nameKey, const char* colorKey) {
  if (colors) {
    for (QObject* gauge : gauges)
      if (gauge) tv::bind(gauge, "outerColor", colors, "statusQuarternaryLabelColor");
    tv::bind(this, labelColorProperty, colors, colorKey);
  }
  if (name) {
    name->setColorObject(colors);
    name->setThreeLetterName(VKMLoc(nameKey));
  }
}

void VKMGenericStatusbarview::unbindStatusColors(std::initializer_list<QObject*> gauges,
                                                 const char* labelColorProperty) {
  for (QObject* gauge : gauges)
    if (gauge) tv::unbind(gauge, "outerColor");
  tv::unbind(this, labelColorProperty);
}
