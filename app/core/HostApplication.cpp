/*
 * Builds the application's objects and menus, runs the launch in a set order and routes what this
 * start or a later one hands over. start() checks the settings file, loads the main nib, picks the
 * known objects out of it and then lets the delegate finish launching before it looks at the
 * arguments. Arguments and instance messages end up as a URL for the registered handler, a user
 * activity for the delegate, or a reopen. URLs and their handler sit in one static record shared
 * by the process, so a URL can arrive before the delegate is ready.
 */
#include "app/core/HostApplication.h"

#include "app/core/VKMWindowController.h"

#include "app/core/AppDelegate.h"
#include "app/core/HostBundle.h"
#include "app/core/OVAUpdater.h"
#include "app/core/VKMHostKeys.h"
#include "app/core/VKMMainController.h"
#include "app/core/VKMMenu.h"
#include "app/services/VKMPreferences.h"
#include "app/services/VKMShortcutsRecorder.h"
#include "app/services/YRAboutView.h"
#include "app/services/YRWhatNewControl.h"
#include "platform/desktop/UserActivity.h"
#include "platform/bundle/Nib.h"
#include "platform/core/Log.h"
#include "platform/core/Perform.h"
#include "platform/core/Paths.h"
#include "platform/core/SleepMonitor.h"
#include "platform/gui/WheelScrolls.h"

#include <QScopeGuard>
#include <QUrl>
#include <utility>

namespace {

// This has to match the name buildMainNib is registered under below; otherwise the load in start()
// fails and no object or menu is built.
const char* const kMainNib = "MainMenu";

// The handler is held weakly: once it is destroyed it reads as null, and further URLs collect in
// pending again.
struct UrlEvents {
  QPointer<QObject> handler;
  QStringList pending;
};

// Built on first use, so the static setGetURLHandler() needs no HostApplication object.
UrlEvents& urlEvents() {
  static UrlEvents events;
  return events;
}

// The nib the application starts from. The main controller comes last: its
// awakeFromNib is the whole start-up and uses the others.
void buildMainNib(tv::NibLoading& nib) {
  auto* delegate = nib.make<AppDelegate>();
  auto* preferences = nib.make<VKMPreferences>();
  auto* recorder = nib.make<VKMShortcutsRecorder>();
  auto* whatsNew = nib.make<YRWhatNewControl>();
  auto* updater = nib.make<OVAUpdater>();

  auto* mainMenu = nib.make<VKMMenu>(QStringLiteral("Main Menu"));
  auto* appItem = nib.make<VKMMenuItem>(QStringLiteral("Tally Vane"));
  auto* appMenu = nib.make<VKMMenu>(QStringLiteral("Tally Vane"));
  auto* windowItem = nib.make<VKMMenuItem>(QStringLiteral("Window"));
  auto* windowMenu = nib.make<VKMMenu>(QStringLiteral("Window"));
  // This item targets the delegate, which forwards to the controller, while the other action items
  // made here target the controller directly.
  auto* openCombined =
      nib.make<VKMMenuItem>(QStringLiteral("Open Combined Window"), delegate, QByteArray("openCombWindow:"));
  auto* utilitiesItem = nib.make<VKMMenuItem>(QStringLiteral("Utilities"));
  auto* utilitiesMenu = nib.make<VKMMenu>(QStringLiteral("Utilities"));
  auto* helpItem = nib.make<VKMMenuItem>(QStringLiteral("Help"));
  auto* helpMenu = nib.make<VKMMenu>(QStringLiteral("Help"));
  auto* controller = nib.make<VKMMainController>();

  appMenu->addItem(nib.make<VKMMenuItem>(QStringLiteral("About Tally Vane"), controller, "actionShowAbout:"));
  appMenu->addSeparator();
  appMenu->addItem(
      nib.make<VKMMenuItem>(QStringLiteral("Preferences…"), controller, "openPreferenceWindow:", QStringLiteral(",")));
  appMenu->addSeparator();
  appMenu->addItem(nib.make<VKMMenuItem>(QStringLiteral("Quit Tally Vane"), controller, "actionQuit:", QStringLiteral("q")));
  appItem->setSubmenu(appMenu);
  windowMenu->addItem(openCombined);
  windowItem->setSubmenu(windowMenu);
  utilitiesItem->setSubmenu(utilitiesMenu);
  helpItem->setSubmenu(helpMenu);
  mainMenu->addItem(appItem);
  mainMenu->addItem(windowItem);
  mainMenu->addItem(utilitiesItem);
  mainMenu->addItem(helpItem);

  // Outlets.
  delegate->setMhMainController(controller);
  // The delegate needs this item before it finishes launching, since accessibilityApply() then
  // hides or shows it.
  delegate->setAccessOpenCombinedWindow(openCombined);
  preferences->setShortcutsRecorder(recorder);
  updater->setBtnAutomaticallyCheck(preferences->btnAutomaticallyCheck());
  controller->setMainUtilitiesMenu(utilitiesMenu);
  if (auto* about = qobject_cast<YRAboutView*>(preferences->aboutView())) about->setLinkTarget(controller);
  controller->setMainHelpMenu(helpMenu);
  controller->setMainMenu(mainMenu);
  controller->setPreferences(preferences);
  controller->setShortcutsRecorderObject(recorder);
  controller->setWhatsnewController(whatsNew);
  controller->setButtonmoreplugin(preferences->buttonmoreplugin());
}

}  // namespace

TV_REGISTER_NIB("MainMenu", buildMainNib)

HostApplication::HostApplication() = default;

HostApplication::~HostApplication() {
  // The handler is cleared only if it is this application's delegate, so one registered by someone
  // else stays in place.
  if (urlEvents().handler == delegate_) setGetURLHandler(nullptr);
  // The main controller first: it holds the modules the others may show.
  delete mainController_.data();
  // Objects already deleted, the main controller among them, have turned null in these weak
  // pointers, so nothing is deleted twice.
  for (const QPointer<QObject>& o : topLevel_) delete o.data();
  // After the last writes of what went: the settings in use reach a
  // readable file.
  if (settingsGuard_) settingsGuard_->writeBackIfUnreadable();
}

bool HostApplication::start(const QStringList& arguments) {
  host::applyApplicationIdentity();
  // The wheel scrolls windows; it changes no setting it passes over.
  tv::WheelScrolls::install();
  // Before anything writes a setting: a file that cannot be read is the
  // user's to decide about.
  settingsGuard_ = std::make_unique<SettingsFileGuard>();
  // Nothing has been loaded yet at this point, so a false result ends the start without building a
  // controller or modules.
  if (!settingsGuard_->checkAtStart()) return false;
  // What the start writes is its own bookkeeping, however it ends.
  const auto startDone = qScopeGuard([this] { settingsGuard_->startDone(); });
  // Sleep and wake reach every module from launch on, not only once a group
  // notification centre exists.
  tv::startSleepMonitor();
  // The process's private temporary folder, for the settings backup's files.
  tv::paths::temporaryDirectory();
  QList<QPointer<QObject>> objects;
  // A missing nib is logged and still returns true, because false is kept for the user's choice to
  // quit over an unreadable settings file.
  if (!tv::Nib::load(QLatin1String(kMainNib), nullptr, this, &objects)) {
    tv::log(QStringLiteral("The main nib is missing"));
    return true;
  }
  topLevel_ = objects;
  for (const QPointer<QObject>& o : objects) {
    // An object can have been destroyed while the nib was loading; its entry is null by now.
    if (!o) continue;
    if (auto* d = qobject_cast<AppDelegate*>(o)) delegate_ = d;
    else if (auto* c = qobject_cast<VKMMainController*>(o)) mainController_ = c;
    else if (auto* p = qobject_cast<VKMPreferences*>(o)) preferences_ = p;
    else if (auto* r = qobject_cast<VKMShortcutsRecorder*>(o)) recorder_ = r;
    else if (auto* w = qobject_cast<YRWhatNewControl*>(o)) whatsNew_ = w;
    else if (auto* u = qobject_cast<OVAUpdater*>(o)) updater_ = u;
  }
  // The quit check holds a bare pointer to the guard. That works because the destructor deletes
  // the controller in its body, while settingsGuard_ is still alive.
  if (mainController_) {
    mainMenu_ = mainController_->mainMenu();
    // Changes held that cannot be saved are the user's to give up.
    mainController_->setQuitConfirmation([guard = settingsGuard_.get()] { return guard->confirmQuit(); });
  }
  VKMWindowController::setMainMenu(mainMenu_);
  if (!delegate_) return true;
  // This has to be set before launching finishes, as the first-launch check reads it there.
  delegate_->setFoundSettingsKeptAside(settingsGuard_->foundSettingsKeptAside());
  delegate_->applicationDidFinishLaunching();
  // The delegate answers false the first time, so a normal launch opens no window here; asking is
  // what makes a later reopen() open one.
  if (delegate_->applicationShouldOpenUntitledFile()) delegate_->applicationOpenUntitledFile();
  // Arguments come last: the delegate has registered itself as URL handler by now, so their URLs
  // reach it without waiting in the queue.
  handleArguments(arguments, false);
  return true;
}

bool HostApplication::isModuleArgument(const QString& argument) {
  // The graphics-switching choice, read by the CPU module.
  return argument == QLatin1String("--discrete") || argument == QLatin1String("--integrated") ||
         argument == QLatin1String("--dynamic");
}

void HostApplication::handleArguments(const QStringList& arguments, bool fromLaterStart) {
  // A later start with just "--discrete" hands over no URL, so it reopens the application and logs
  // nothing. One with a URL of the application's scheme delivers that URL and does not reopen.
  bool handedURL = false;
  for (const QString& argument : arguments) {
    const QUrl url(argument);
    if (url.isValid() && url.scheme().compare(vkmhost::kUrlScheme, Qt::CaseInsensitive) == 0) {
      deliverURL(argument);
      handedURL = true;
    } else if (!isModuleArgument(argument)) {
      tv::log(QStringLiteral("Ignored the argument \"%1\"").arg(tv::forLog(argument)));
    }
  }
  if (fromLaterStart && !handedURL) reopen();
}

void HostApplication::handleInstanceMessage(const QStringList& message) {
  UserActivity activity;
  // Activities are told apart by whether the message parses as one; a parsed activity is dropped
  // if there is no delegate, and is never treated as arguments.
  if (tv::activity::parse(message, &activity.activityType, &activity.userInfo)) {
    if (delegate_) delegate_->continueUserActivity(activity);
    return;
  }
  handleArguments(message, true);
}

void HostApplication::reopen() {
  if (delegate_ && delegate_->applicationShouldOpenUntitledFile()) delegate_->applicationOpenUntitledFile();
}

void HostApplication::deliverURL(const QString& url) {
  UrlEvents& events = urlEvents();
  if (!events.handler) {
    events.pending << url;
    return;
  }
  tv::perform(events.handler, "handleAppleEvent:withReplyEvent:", {url});
}

void HostApplication::setGetURLHandler(QObject* handler) {
  UrlEvents& events = urlEvents();
  events.handler = handler;
  if (!handler) return;
  // The queue is emptied before delivery starts, so a handler that registers itself again while
  // receiving a URL does not get the same ones twice.
  const QStringList pending = std::exchange(events.pending, {});
  for (const QString& url : pending) tv::perform(handler, "handleAppleEvent:withReplyEvent:", {url});
}
