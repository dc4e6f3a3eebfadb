// The application menu, the Help and Utilities menus of the main menu bar, the
// Dock menu and the actions behind them.
#include "app/core/HostBundle.h"
#include "app/core/VKMComboController.h"
#include "app/core/VKMMainController.h"
#include "app/services/VKMPreferences.h"
#include "app/services/VKMPreferencesShortcutUtilities.h"
#include "app/services/YRWhatNewControl.h"
#include "platform/bundle/Workspace.h"
#include "platform/menu/Menu.h"

#include <QCoreApplication>
#include <QUrl>
#include <memory>

namespace {

// A null action becomes an empty QByteArray, for an entry that only carries a submenu. Keys are
// read as UTF-8 because some, such as "Preferences…", are not plain ASCII.
tv::MenuItem* item(const char* key, QObject* target, const char* action, const QString& keyEquivalent = {}) {
  return new tv::MenuItem(host::localized(QString::fromUtf8(key)), target, action ? QByteArray(action) : QByteArray(),
                          keyEquivalent);
}

}  // namespace

// Makes all the entries first and then places them, since six of them are needed twice: the
// originals go into appMenu_ and its Help submenu, and copies go into the Help menu of the main
// menu bar. comboController_ must exist by now.
void VKMMainController::buildAppMenu() {
  appMenu_ = std::make_unique<tv::Menu>();

  tv::MenuItem* preferences = item("Preferences…", this, "openPreferenceWindow:", QStringLiteral(","));
  // This entry has neither a title nor an action; its tag is what tells it apart.
  auto* utilities = new tv::MenuItem(QString(), this);
  utilities->setTag(100);
  tv::MenuItem* help = item("Help", this, nullptr);
  tv::MenuItem* quit = item("Quit Tally Vane", this, "actionQuit:", QStringLiteral("q"));

  tv::MenuItem* menuHelp = item("Tally Vane Help", this, "actionMenuHelp:");
  tv::MenuItem* contact = item("Contact Us", this, "actionCustomerSupport:");
  tv::MenuItem* whatsNew = item("What's New", this, "actionReleaseNotes:");
  tv::MenuItem* credits = item("Credits", this, "actionCredits:");
  tv::MenuItem* rate = item("Rate on App Store", this, "actionRateAppStore:");
  tv::MenuItem* twitter = item("Follow on Twitter", this, "actionTwitter:");
  tv::MenuItem* moreApps = item("More Apps by Nubrix", this, "actionMoreApps:");
  tv::MenuItem* about = item("About Tally Vane", this, "actionShowAbout:");

  auto* helpMenu = new tv::Menu;
  helpMenu->addItem(menuHelp);
  helpMenu->addItem(contact);
  helpMenu->addItem(whatsNew);
  helpMenu->addItem(credits);
  helpMenu->addSeparator();
  helpMenu->addItem(about);
  helpMenu->addItem(moreApps);
  help->setSubmenu(helpMenu);

  appMenu_->addItem(preferences);
  appMenu_->addSeparator();
  appMenu_->addItem(utilities);
  appMenu_->addSeparator();
  appMenu_->addItem(help);
  appMenu_->addSeparator();
  appMenu_->addItem(rate);
  appMenu_->addItem(twitter);
  appMenu_->addSeparator();
  appMenu_->addItem(quit);

  // Copies, because the originals already sit in the menus above. Credits and About are left out
  // here. Each call appends to this menu, whereas appMenu_ is built anew.
  if (mainHelpMenu_) {
    mainHelpMenu_->addItem(menuHelp->copy());
    mainHelpMenu_->addItem(contact->copy());
    mainHelpMenu_->addItem(whatsNew->copy());
    mainHelpMenu_->addSeparator();
    mainHelpMenu_->addItem(rate->copy());
    mainHelpMenu_->addItem(twitter->copy());
    mainHelpMenu_->addSeparator();
    mainHelpMenu_->addItem(moreApps->copy());
  }

  // Handed over last, when the menu is complete. Only a plain pointer is passed: appMenu_ remains
  // the owner.
  comboController_->setApplicationMenu(appMenu_.get());
}

void VKMMainController::buildDynamicAppUtilitiesMenu() {
  // The returned menu is owned here and freed on return, also on the early one below. That is why
  // its items are copied and not moved.
  std::unique_ptr<tv::Menu> utilities(comboController_->mainUtilitiesMenu());
  if (!mainUtilitiesMenu_) return;
  if (utilities) {
    const QList<tv::MenuItem*> items = utilities->items();
    // Walks backwards: items A, B, C are added as C, B, A.
    for (auto it = items.crbegin(); it != items.crend(); ++it) mainUtilitiesMenu_->addItem((*it)->copy());
  }
  // Passes the items of the lasting menu, not those of the temporary one, which are about to be
  // freed. This happens even if there were no utilities to add.
  if (preferences_ && preferences_->shortcutstoappView())
    preferences_->shortcutstoappView()->setUtilitiesShortcuts(mainUtilitiesMenu_->items());
}

tv::Menu* VKMMainController::menuForDockIcon() { return comboController_->menuForDockIcon(); }

void VKMMainController::openPreferenceWindow(QObject*) {
  if (preferences_) preferences_->showPreferences();
}

void VKMMainController::actionQuit(QObject*) {
  // Without a callback the application quits at once; with one, a false answer keeps it running.
  if (quitConfirmation_ && !quitConfirmation_()) return;
  QCoreApplication::quit();
}

void VKMMainController::actionShowAbout(QObject*) {
  if (preferences_) preferences_->showAboutMenu();
}

void VKMMainController::actionReleaseNotes(QObject*) {
  // Release notes and credits share one controller, and only the tag chooses between them.
  if (whatsnewController_) whatsnewController_->openPanelForTag(301);
}

void VKMMainController::actionCredits(QObject*) {
  if (whatsnewController_) whatsnewController_->openPanelForTag(302);
}

// Keys are action names with their trailing colon: "actionTwitter:" is found, while
// "actionTwitter" gives an empty string, as any unknown name does.
QString VKMMainController::addressForAction(const QByteArray& action) {
  static const QHash<QByteArray, QString> addresses{
      {"actionCustomerSupport:", QStringLiteral("mailto:support@brantholm.com?subject=Tally%20Vane")},
      {"actionMenuHelp:", QStringLiteral("https://www.brantholm.com/support/")},
      {"actionTwitter:", QStringLiteral("https://twitter.com/brantholm")},
      {"actionFacebook:", QStringLiteral("https://www.facebook.com/brantholm")},
      {"actionMoreApps:", QStringLiteral("https://www.brantholm.com/")},
      {"actionPlugins:", QStringLiteral("https://www.brantholm.com/tallyvane/modules/")},
      {"actionRateAppStore:", QStringLiteral("https://www.brantholm.com/tallyvane/review/")},
  };
  return addresses.value(action);
}

void VKMMainController::openAddress(const QByteArray& action) {
  const QString address = addressForAction(action);
  // An action without an address does nothing and gives no message.
  if (!address.isEmpty()) tv::Workspace::shared().openURL(QUrl(address));
}

// The name in each of these handlers must equal its key in addressForAction to the letter. A new
// link needs an entry there, a handler here and, to be seen, a menu item whose action is the
// handler's name.
void VKMMainController::actionCustomerSupport(QObject*) { openAddress("actionCustomerSupport:"); }
void VKMMainController::actionMenuHelp(QObject*) { openAddress("actionMenuHelp:"); }
void VKMMainController::actionTwitter(QObject*) { openAddress("actionTwitter:"); }
void VKMMainController::actionFacebook(QObject*) { openAddress("actionFacebook:"); }
void VKMMainController::actionMoreApps(QObject*) { openAddress("actionMoreApps:"); }
void VKMMainController::actionPlugins(QObject*) { openAddress("actionPlugins:"); }
void VKMMainController::actionRateAppStore(QObject*) { openAddress("actionRateAppStore:"); }
