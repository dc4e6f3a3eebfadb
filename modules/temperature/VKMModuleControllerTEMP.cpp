/*
 * Assembles the temperature module from its four classes and offers the menu that sorts the
 * sensors. The sensor chosen in the view controller reaches the model through a property binding
 * set up in the constructor. A sort choice takes another path: the menu item's tag is posted as a
 * notification, and neither the model nor the view controller is called directly.
 */
#include "modules/temperature/VKMModuleControllerTEMP.h"

#include "modules/temperature/VKMModuleModelTEMP.h"
#include "modules/temperature/VKMNCViewsControllerTEMP.h"
#include "modules/temperature/VKMNotificationTEMP.h"
#include "modules/temperature/VKMTEMPKeys.h"
#include "modules/temperature/VKMViewsControllerTEMP.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/NotificationCenter.h"
#include "platform/menu/Menu.h"

TV_REGISTER_CLASS(VKMModuleControllerTEMP)

VKMModuleControllerTEMP::VKMModuleControllerTEMP() {
  setModuleClasses<VKMViewsControllerTEMP, VKMNCViewsControllerTEMP, VKMModuleModelTEMP, VKMNotificationTEMP>();
  // The property is named by a string, so the compiler won't notice a rename; the model declares
  // it under this exact name.
  setModelFollowsViewController("selectedTEMPForMenuBar");
}

// The cast gives null while the base holds no model or one of another class, so callers must check
// the result.
VKMModuleModelTEMP* VKMModuleControllerTEMP::model() const {
  return qobject_cast<VKMModuleModelTEMP*>(modulemodelobj.get());
}

VKMViewsControllerTEMP* VKMModuleControllerTEMP::viewsController() const {
  return qobject_cast<VKMViewsControllerTEMP*>(viewcontroller.get());
}

QObject* VKMModuleControllerTEMP::moduleMenuOption() {
  tv::Menu* menu = ownMenu(MenuKind::Option);
  menu->addItem(VKMLoc(QStringLiteral("Sort by Name")), this, "changeOption:", QString())->setTag(0);
  menu->addItem(VKMLoc(QStringLiteral("Sort by Temperature")), this, "changeOption:", QString())->setTag(1);
  return menu;
}

void VKMModuleControllerTEMP::changeOption(QObject* sender) {
  auto* item = qobject_cast<tv::MenuItem*>(sender);
  if (!item) return;
  // The tag is the whole message: 0 asks for order by name, 1 by temperature. Observers depend on
  // these numbers, not on the titles, which are translated.
  tv::NotificationCenter::defaultCenter().post(temp::kNeedToUpdateSensorsOrder, item->tag());
}
