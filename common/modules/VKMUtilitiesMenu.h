#pragma once
// A module's utilities menu, from its controller's `dicoActions` (one-entry
// dictionaries, title to bundle identifier or path): one item per entry,
// titled from the module's table, tag = the entry's index, the target's icon
// where one is found, calling the controller's `actionOpenUtilities:`.
#include <QObject>

class VKMGenericModuleController;
namespace tv {
class Menu;
}

namespace vkm {

tv::Menu* utilitiesMenu(VKMGenericModuleController* controller);
// Opens the entry at the tag of `sender` (a menu item).
void openUtility(VKMGenericModuleController* controller, QObject* sender);

}  // namespace vkm
