#include "app/core/VKMComboController.h"

#include <QWidget>

VKMComboController::VKMComboController() = default;
VKMComboController::~VKMComboController() = default;

void VKMComboController::init() {}
void VKMComboController::addModule(const QString&) {}
void VKMComboController::removeModule(const QString&) {}
void VKMComboController::updateChangeFromSettings() {}
bool VKMComboController::isStatusItemCombined(const QString&) const { return true; }
void VKMComboController::openWindowForBundleIdentifier(const QString&) {}
void VKMComboController::closeWindowForBundleIdentifier(const QString&) {}
void VKMComboController::closeAllWindow() {}
void VKMComboController::restoreWindowPosition() {}
tv::Menu* VKMComboController::menuForDockIcon() { return new tv::Menu; }
void VKMComboController::actionFromMenuDockToOpenWindow(tv::MenuItem*) {}
tv::Menu* VKMComboController::prefStandaloneMenu(const QString&) { return new tv::Menu; }
tv::Menu* VKMComboController::prefComboMenu() { return new tv::Menu; }
tv::Menu* VKMComboController::mainUtilitiesMenu() { return new tv::Menu; }
QWidget* VKMComboController::moduleContainerForIdentifier(const QString&, bool) { return nullptr; }
void VKMComboController::addCombinedCombo() {}
void VKMComboController::removeCombinedCombo() {}
void VKMComboController::addBundleIdentifierToCombinedCombo(const QString&) {}
void VKMComboController::removeBundleIdentifierFromCombinedCombo(const QString&) {}
void VKMComboController::addComboForIdentifier(const QString&) {}
void VKMComboController::removeStanAloneModule(const QString&) {}
void VKMComboController::loadPreferences() {}
QVariant VKMComboController::getValueFromThePrefDico(const QString&) const { return {}; }
void VKMComboController::getColorFromUserDefault() {}
void VKMComboController::getWindowTransparency() {}
void VKMComboController::getWindowMode() {}
void VKMComboController::getWindowInAllSpace() {}
void VKMComboController::getWindowOpacity() {}
void VKMComboController::getWindowVisibleAtLaunch() {}
void VKMComboController::updateBackgroundColor() {}
void VKMComboController::updateTransparency() {}
void VKMComboController::updateWindowMode() {}
void VKMComboController::updateVisibleInAllSpace() {}
void VKMComboController::updateOpacity() {}
void VKMComboController::updateWindowAtLaunch() {}
void VKMComboController::updateVKMColorForNewIdentifier() {}
void VKMComboController::windowBackgroundColorChangedInteger(qint64) {}
void VKMComboController::updateThePrefDico(qint64, const QString&) {}
void VKMComboController::windowBackgroundColorChanged(const QVariant&) {}
void VKMComboController::windowTransparencyChanged(const QVariant&) {}
void VKMComboController::windowModeChanged(const QVariant&) {}
void VKMComboController::windowVisibleInAllSpaceChanged(const QVariant&) {}
void VKMComboController::windowOpacity(const QVariant&) {}
void VKMComboController::setApplicationMenu(tv::Menu* menu) { applicationMenu_.reset(menu ? menu->copy() : nullptr); }
VKMMenubarItemController* VKMComboController::comboForIdentifier(const QString&) const { return nullptr; }
QStringList VKMComboController::comboIdentifiers() const { return {}; }
QObject* VKMComboController::moduleObject(const QString&) const { return nullptr; }
QWidget* VKMComboController::moduleView(const QString&, const char*) const { return nullptr; }
QString VKMComboController::displayName(const QString&) const { return {}; }
tv::Menu* VKMComboController::moduleMenuPref(const QString&) const { return nullptr; }
QList<tv::MenuItem*> VKMComboController::collectUniqueItems(const QVariantMap&) const { return {}; }
tv::Menu* VKMComboController::applicationMenuWith(const QList<tv::MenuItem*>&) const { return nullptr; }
void VKMComboController::forEachCombo(const std::function<void(VKMMenubarItemController*)>&) const {}
void VKMComboController::setViewDictionary(QObject*, const char*, const QString&, QObject*) {}
