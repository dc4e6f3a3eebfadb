/*
 * Runs the launch sequence and then answers what reaches the running application: reopen requests,
 * URLs, user activities and the Dock menu. Launching reads and updates two stored settings, the
 * last launch date and the release version, and opens the welcome tour on a first launch. Windows
 * and the Dock menu come from the main controller, which is held weakly; without one the methods
 * that use it do nothing, or return false or null. The open question has to be asked once during
 * launch, because its first answer marks the application as opened.
 */
#include "app/core/AppDelegate.h"

#include "app/core/HostApplication.h"
#include "app/core/HostBundle.h"
#include "app/core/VKMDockQuicklist.h"
#include "app/core/VKMHostKeys.h"
#include "app/core/VKMMainController.h"
#include "app/services/JNNewQuickTourCtrl.h"
#include "common/modules/VKMUserDefaults.h"
#include "common/modules/YROSVersion.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/ScreenReader.h"
#include "platform/menu/Menu.h"
#include "widgetcommon/VKMWidgetCommon.h"
#include "widgetcommon/YRGroupWidgetCenter.h"

#include <QUrl>

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
  // URLs that came before this point wait in HostApplication and are passed on within this call,
  // ahead of the other launch steps.
  HostApplication::setGetURLHandler(this);
  // Widgets run in processes of their own: reloads reach them as group notifications.
  tv::WidgetCenter::setShared(&YRGroupWidgetCenter::shared());
  speBSWidget_ = std::make_unique<VKMWidgetCommon>();
  // The answer comes later than the launch; the item follows it then.
  connect(&tv::ScreenReader::shared(), &tv::ScreenReader::enabledChanged, this, &AppDelegate::accessibilityApply,
          Qt::UniqueConnection);
  accessibilityApply();
  // The settings transfer comes before the first-launch check, so a launch date it brings over
  // counts as an earlier launch.
  isItThePost3Version();
  isItTheFirstLaunch();
  if (wasItTheFirstLaunch_)
    openWelcomeScreen();
  else
    isItNewVersion();
  if (YROSVersion::OSVersion() >= 12) YRSiriShortCuts::sharedInstance();
  dockQuicklist_ = std::make_unique<VKMDockQuicklist>(this);
}

// The kept answer of the platform's screen-reader query: never waits on the bus.
bool AppDelegate::isScreenReaderEnabled() { return tv::ScreenReader::shared().isEnabled(); }

void AppDelegate::accessibilityApply() {
  // The item is held weakly, so a screen-reader change after the menu has gone is harmless.
  if (accessOpenCombinedWindow_) accessOpenCombinedWindow_->setHidden(!isScreenReaderEnabled());
}

void AppDelegate::isItThePost3Version() { VKMUserDefaults::transferLocalToGroupPreferencesIfNeeded(); }

namespace {
// A stored number; anything else counts as 0.
bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}
}  // namespace

// The old date is read before the new one replaces it. A missing or non-numeric date counts as
// 0.0, and the running version is then stored as well. If settings were kept aside, the start
// still does not count as a first launch: no tour opens, and isItNewVersion() finds the version
// just stored equal to the running one.
void AppDelegate::isItTheFirstLaunch() {
  const QVariant stored = getValueFromThePrefDico(vkmhost::kLastLaunchDate);
  const double old = isNumber(stored) ? stored.toDouble() : 0.0;
  updateThePrefDicoWithDouble(tv::Clock::current().now(), vkmhost::kLastLaunchDate);
  if (old == 0.0) {
    updateThePrefDicoWithInteger(host::bundleVersion(), vkmhost::kCurrentReleaseVersion);
    wasItTheFirstLaunch_ = !foundSettingsKeptAside_;
  }
}

// The stored version can only rise here: with 120 stored, a start of 121 stores 121, while 118
// leaves 120 in place.
void AppDelegate::isItNewVersion() {
  const QVariant stored = getValueFromThePrefDico(vkmhost::kCurrentReleaseVersion);
  const qint64 previous = isNumber(stored) ? stored.toLongLong() : 0;
  const qint64 running = host::bundleVersion();
  if (running > previous) updateThePrefDicoWithInteger(running, vkmhost::kCurrentReleaseVersion);
}

void AppDelegate::openWelcomeScreen() {
  if (!theWelcomeScreen_) theWelcomeScreen_ = std::make_unique<JNNewQuickTourCtrl>();
  theWelcomeScreen_->setDelegate(this);
  QWidget* window = theWelcomeScreen_->window();
  window->show();
  window->raise();
  window->activateWindow();
}

// Ownership is given up at once, so theWelcomeScreen() is null straight away and
// openWelcomeScreen() can make a new tour while the old one still waits for the event loop to
// delete it.
void AppDelegate::clearWelcomeScreen() {
  if (!theWelcomeScreen_) return;
  theWelcomeScreen_->setDelegate(nullptr);
  // Called from the tour's own close handling: let that finish first.
  theWelcomeScreen_.release()->deleteLater();
}

void AppDelegate::actionReleaseNotes(QObject* sender) {
  if (mhMainController_) mhMainController_->actionReleaseNotes(sender);
}

QVariant AppDelegate::getValueFromThePrefDico(const QString& key) { return VKMUserDefaults::getValueFromThePrefDico(key); }

void AppDelegate::updateThePrefDicoWithInteger(qint64 value, const QString& key) {
  VKMUserDefaults::updateThePrefDicoWithInteger(value, key);
}

void AppDelegate::updateThePrefDicoWithDouble(double value, const QString& key) {
  VKMUserDefaults::updateThePrefDicoWithDouble(value, key);
}

void AppDelegate::handleAppleEvent(const QString& directObject) {
  const QUrl url(directObject, QUrl::StrictMode);
  // A text such as "code/abc" parses as a valid relative URL, so the scheme is checked too.
  const bool usable = !directObject.isEmpty() && url.isValid() && !url.scheme().isEmpty();
  tv::NotificationCenter::defaultCenter().post(vkmhost::kDropboxAuthCallback,
                                               usable ? QVariant::fromValue(url) : QVariant());
}

bool AppDelegate::continueUserActivity(const UserActivity& activity) {
  if (YROSVersion::OSVersion() >= 12 && YRSiriShortCuts::ismacOSSiriShortCut(activity.activityType))
    YRSiriShortCuts::sharedInstance()->shortcutWithActivity(activity);
  return true;
}

bool AppDelegate::applicationShouldOpenUntitledFile() {
  // HostApplication::start() uses up this first false answer; each later call comes from a reopen.
  if (!isAppOpened_) {
    isAppOpened_ = true;
    return false;
  }
  return true;
}

bool AppDelegate::applicationOpenUntitledFile() {
  if (!mhMainController_) return false;
  if (mhMainController_->areModulesInCombined())
    mhMainController_->openCombinedWindow();
  else
    mhMainController_->openPreferences();
  return false;
}

void AppDelegate::openCombWindow(QObject*) {
  if (mhMainController_) mhMainController_->openCombinedWindow();
}

tv::Menu* AppDelegate::applicationDockMenu() {
  return mhMainController_ ? mhMainController_->menuForDockIcon() : nullptr;
}
