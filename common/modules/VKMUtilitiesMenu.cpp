/*
 * Builds a menu from the controller's action list and later turns a clicked item back into its
 * entry. The item's tag is the only link between the two, so the list must keep its order while a
 * menu built from it is in use.
 */
#include "common/modules/VKMUtilitiesMenu.h"

#include "common/modules/VKMGenericModuleController.h"
#include "platform/menu/Menu.h"

#include <QIcon>
#include <QPixmap>

namespace vkm {

// The caller receives a new menu with no parent set here, and an empty one rather than null when
// there is no controller.
tv::Menu* utilitiesMenu(VKMGenericModuleController* controller) {
  auto* menu = new tv::Menu;
  if (!controller) return menu;
  const QVariantList& actions = controller->dicoActions;
  for (qsizetype i = 0; i < actions.size(); ++i) {
    const QVariantMap action = actions.at(i).toMap();
    // firstKey and first need a non-empty map.
    if (action.isEmpty()) continue;
    tv::MenuItem* item =
        menu->addItem(controller->VKMLoc(action.firstKey()), controller, "actionOpenUtilities:", QString());
    // The tag counts skipped entries too: if entry 1 of three is empty, the second item shown has
    // tag 2.
    item->setTag(i);
    const QString identifier = action.first().toString();
    if (!identifier.isEmpty()) {
      const QImage image = controller->imageForPathOrIdentifier(identifier);
      if (!image.isNull()) item->setImage(QIcon(QPixmap::fromImage(image)));
    }
  }
  return menu;
}

void openUtility(VKMGenericModuleController* controller, QObject* sender) {
  auto* item = qobject_cast<tv::MenuItem*>(sender);
  if (!controller || !item) return;
  const qint64 index = item->tag();
  // The list is read afresh on each click, so a tag beyond its present end opens nothing.
  if (index < 0 || index >= controller->dicoActions.size()) return;
  const QVariantMap action = controller->dicoActions.at(index).toMap();
  if (!action.isEmpty()) controller->openUtilityAppWithPathOrIdentifier(action.first().toString());
}

}  // namespace vkm
