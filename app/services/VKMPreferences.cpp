#include "app/services/VKMPreferences.h"

#include "app/core/VKMHostKeys.h"
#include "app/services/VKMPreferencesShortcutUtilities.h"
#include "app/services/VKMShortcutsRecorder.h"
#include "common/modules/VKMDisplaynameForModules.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMUserDefaults.h"
#include "common/modules/YROSVersion.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/NotificationCenter.h"

#include <QApplication>
#include <algorithm>

VKMPreferences::VKMPreferences() : shortcutsUtilities_(std::make_unique<VKMPreferencesShortcutUtilities>()) {
  window_ = std::make_unique<QWidget>();
  window_->setWindowTitle(QStringLiteral("Tally Vane Preferences"));
  window_->resize(680, 480);
  // Controls other objects of the main nib reach; the window lays them out later.
  btnAutomaticallyCheck_ = new QCheckBox(window_.get());
  btnAutomaticallyCheck_->hide();
  buttonmoreplugin_ = new QPushButton(window_.get());
  buttonmoreplugin_->hide();
  aboutWindow_ = std::make_unique<QWidget>();
  aboutWindow_->setWindowTitle(QStringLiteral("About Tally Vane"));
  aboutWindow_->resize(360, 240);
}

VKMPreferences::~VKMPreferences() = default;

void VKMPreferences::initPreferencesObject() {
  if (initialized_) return;
  initialized_ = true;
  // The checkboxes start as the window was designed (translucent windows on,
  // colours following the menu bar off) unless a value is stored.
  const QVariant transparency = VKMUserDefaults::getValueFromThePrefDico(vkmhost::kWindowTransparency);
  const qint64 transparent = transparency.isValid() ? (transparency.toLongLong() != 0 ? 1 : 0) : 1;
  const QVariant asMenuBar = VKMUserDefaults::getValueFromThePrefDico(vkmhost::kWindowColorAsMenuBar);
  const qint64 colorAsMenuBar = asMenuBar.isValid() ? (asMenuBar.toLongLong() != 0 ? 1 : 0) : 0;

  const QVariant spacing = VKMUserDefaults::getValueFromThePrefDico(vkmhost::kSlideCombinedSpacing);
  if (spacing.isValid())
    tv::NotificationCenter::defaultCenter().post(vkmhost::kUpdateCombinedSpacing, spacing.toDouble());
  updateThePrefDico(transparent, vkmhost::kWindowTransparency);
  tv::NotificationCenter::defaultCenter().post(vkmhost::kWindowTransparencyChange, transparent);
  updateThePrefDico(colorAsMenuBar, vkmhost::kWindowColorAsMenuBar);

  if (recorder_) recorder_->prepare();
  selectedTab_ = 0;
}

void VKMPreferences::addModule(const QString& bundleIdentifier) {
  QString name = VKMDisplaynameForModules::displayname()->displaynameForBundleIdentifier(bundleIdentifier);
  if (name.isEmpty()) name = QStringLiteral("Unknown");
  const auto same = [&](const Entry& e) { return e.bundleIdentifier == bundleIdentifier; };
  if (std::none_of(entries_.cbegin(), entries_.cend(), same)) {
    const auto at = std::upper_bound(entries_.begin(), entries_.end(), name, [](const QString& n, const Entry& e) {
      return QString::localeAwareCompare(n, e.name) < 0;
    });
    entries_.insert(at, Entry{bundleIdentifier, name});
  }
  if (recorder_) recorder_->registerShortcutSlot(bundleIdentifier);
}

void VKMPreferences::removeModule(const QString&) {}

QStringList VKMPreferences::moduleListEntries() const {
  QStringList out;
  for (const Entry& e : entries_) out << e.name;
  return out;
}

void VKMPreferences::bringToFront(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}

void VKMPreferences::openWindowPreferences() {
  tv::NotificationCenter::defaultCenter().post(vkmhost::kPreferenceWindowDidOpen);
  bringToFront(window_.get());
}

void VKMPreferences::showPreferences() {
  selectedTab_ = 0;
  openWindowPreferences();
}

void VKMPreferences::showAboutMenu() { bringToFront(aboutWindow_.get()); }

QStringList VKMPreferences::defaultOffModules() {
  QStringList off{vkmhost::kGPU, vkmhost::kBT};
  if (!tv::ClassRegistry::classNamed(QStringLiteral("YRProcessExtra"))) off << vkmhost::kFans << vkmhost::kTEMP;
  return off;
}

QStringList VKMPreferences::defaultOffModules2() { return defaultOffModules2(false); }

QStringList VKMPreferences::defaultOffModules2(bool screenHasCameraHousing) {
  if (YROSVersion::OSVersion() >= 12 && screenHasCameraHousing)
    return {vkmhost::kGPU, vkmhost::kBT, vkmhost::kDisk, vkmhost::kNET, vkmhost::kFans, vkmhost::kTEMP};
  return defaultOffModules();
}

void VKMPreferences::updateThePrefDico(qint64 value, const QString& key) {
  VKMUserDefaults::updateThePrefDicoWithInteger(value, key);
  BSWidget::reloadBSWidget();
}
