/*
 * Connects a module's notification pane to its stored settings, and delivers its notifications and
 * shortcuts. Handing over the store triggers the load; after that, user changes go back through
 * the store helpers, which write on a global queue. Both directions use bundleIdentifier_ as well
 * as the key, so it must be set before the first load or store. The shortcut row needs
 * takeShortcutRow before loadShortcutRow, because loading works on the controls remembered there.
 */
#include "common/modules/VKMGenericPreferenceNotificationview.h"

#include "common/kit/VKMPaneFit.h"
#include <QEvent>

#include "common/kit/VKMControlTags.h"
#include "common/kit/VKMPaneControls.h"
#include "common/modules/VKMLocalization.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Process.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/Shortcuts.h"
#include "platform/desktop/UserNotifications.h"
#include "platform/gui/Button.h"
#include "platform/gui/TextField.h"

namespace {
const QString kNotifyWithShortcut = QStringLiteral("NotifyWithShortcut");
const QString kNotifyShortcutName = QStringLiteral("NotifyShortcutName");
}  // namespace

VKMGenericPreferenceNotificationview::VKMGenericPreferenceNotificationview(QWidget* parent) : QWidget(parent) {}

// Linux notification servers show notifications whether or not the sender is
// in front, so there is no presentation delegate to become here.
void VKMGenericPreferenceNotificationview::awakeFromNib() {
  // Read once here; the notification methods test the flag and deliver nothing in a widget
  // process.
  isWidgetBS_ = tv::process::isWidgetExtension();
}

QString VKMGenericPreferenceNotificationview::VKMLoc(const QString& key) const {
  return vkm::localizedString(this, key);
}

void VKMGenericPreferenceNotificationview::setVkmPreferencesDefault(VKMPreferencesForModules* store) {
  // The pointer must be in place before the load, since storedSetting reads through it.
  vkmPreferencesDefault_ = store;
  loadPreferences();
}

VKMPreferencesForModules* VKMGenericPreferenceNotificationview::vkmPreferencesDefault() const {
  return vkmPreferencesDefault_.data();
}

bool VKMGenericPreferenceNotificationview::userNotificationCenter(const QVariant&, const QVariant&) const {
  return !isWidgetBS_;
}

void VKMGenericPreferenceNotificationview::showNotification(const QString& title) {
  if (isWidgetBS_) return;
  tv::UserNotification notification;
  notification.title = title;
  notification.informativeText = QString();
  notification.defaultSound = true;
  notification.hasActionButton = true;
  notification.actionButtonTitle = VKMLoc(QStringLiteral("Close"));
  notification.hasReplyButton = false;
  tv::UserNotificationCenter::defaultCenter().deliver(notification);
}

void VKMGenericPreferenceNotificationview::showNotificationForGPUType(const QString& text) {
  if (isWidgetBS_) return;
  tv::UserNotification notification;
  notification.title = VKMLoc(QStringLiteral("GPU Changed"));
  notification.informativeText = text;
  notification.defaultSound = true;
  notification.hasActionButton = false;
  notification.hasReplyButton = false;
  tv::UserNotificationCenter::defaultCenter().deliver(notification);
}

// The shortcut stand-in starts the program detached on a global queue with the
// arguments "run" and the name, its output discarded, and refuses a name that
// is not a plain file name.
void VKMGenericPreferenceNotificationview::runShortcut(const QString& name) { tv::shortcuts::run(name); }

QVariant VKMGenericPreferenceNotificationview::storedSetting(const QString& key) const {
  // Without a store the result is an invalid QVariant, the same as the loaders' sign for nothing
  // stored, so they leave their controls as they are.
  VKMPreferencesForModules* settings = vkmPreferencesDefault();
  return settings ? settings->objectForKey(key, bundleIdentifier_) : QVariant();
}

void VKMGenericPreferenceNotificationview::storeSetting(const QString& key, const QVariant& value) const {
  // The task captures copies and not `this`, so the pane may be gone by the time it runs; a store
  // that is gone by then drops the write. As the write is deferred, a storedSetting call straight
  // after may still return the old value.
  QPointer<VKMPreferencesForModules> settings = vkmPreferencesDefault_;
  const QString id = bundleIdentifier_;
  tv::dispatch::globalAsync([settings, key, value, id] {
    if (settings) settings->setObject(value, key, id);
  });
}

// Each of the three may be null: a missing control is not connected, and the row's later loads and
// runs check for it.
void VKMGenericPreferenceNotificationview::takeShortcutRow(tv::Button* active, tv::TextField* name, tv::Button* test) {
  namespace pane = vkm::pane;
  using Self = VKMGenericPreferenceNotificationview;
  shortcutActive_ = active;
  shortcutName_ = name;
  if (active) pane::onUserChange(active, this, &Self::actionNotifyWithShortcut);
  if (name) pane::onUserChange(name, this, &Self::actionShortcutName);
  if (test) pane::onUserChange(test, this, &Self::testRunAction);
}

void VKMGenericPreferenceNotificationview::loadShortcutRow() {
  // No followers are passed, so the name field stays editable while the box is off.
  loadCheckBox(kNotifyWithShortcut, shortcutActive_);
  loadText(kNotifyShortcutName, shortcutName_);
}

void VKMGenericPreferenceNotificationview::actionNotifyWithShortcut(QObject*) {
  storeCheckBox(kNotifyWithShortcut, shortcutActive_);
}

void VKMGenericPreferenceNotificationview::actionShortcutName(QObject*) {
  // An emptied field is stored as empty text, and runShortcutIfOn then starts nothing.
  storeSetting(kNotifyShortcutName, shortcutName_ ? shortcutName_->stringValue() : QString());
}

// The test obeys the check box too: with the box off, nothing runs.
void VKMGenericPreferenceNotificationview::testRunAction(QObject*) { runShortcutIfNeeded(); }

// Takes the box and the name from the controls and not from the store, so an edit counts even
// while its write is still pending.
void VKMGenericPreferenceNotificationview::runShortcutIfNeeded() { runShortcutIfOn(shortcutActive_, shortcutName_); }

// A missing box counts as off, and any state other than 0 as on.
bool VKMGenericPreferenceNotificationview::isOn(const tv::Button* box) { return box && box->state() != 0; }

void VKMGenericPreferenceNotificationview::loadCheckBox(const QString& key, tv::Button* box,
                                                        std::initializer_list<QWidget*> followers) const {
  if (!box) return;
  const QVariant v = storedSetting(key);
  // Only a valid value touches the box, so a stored 0 clears it while an absent key keeps its
  // initial state.
  if (v.isValid()) box->setState(tv::UserDefaults::boolValue(v) ? 1 : 0);
  // Nothing stored leaves the box as it was made, and its followers must say
  // the same: an alert that is off offers nothing to set.
  enableFollowers(box, followers);
}

void VKMGenericPreferenceNotificationview::enableFollowers(const tv::Button* box,
                                                           std::initializer_list<QWidget*> followers) {
  for (QWidget* follower : followers)
    if (follower) follower->setEnabled(isOn(box));
}

void VKMGenericPreferenceNotificationview::loadSelectedTag(const QString& key, tv::PopUpButton* popup) const {
  const QVariant v = storedSetting(key);
  // The stored number is the item's tag, not its position, so items can be reordered without
  // changing what a saved setting means.
  if (v.isValid()) vkm::selectItemWithTag(popup, v.toLongLong());
}

void VKMGenericPreferenceNotificationview::loadText(const QString& key, tv::TextField* field) const {
  const QVariant v = storedSetting(key);
  if (v.isValid() && field) field->setStringValue(v.toString());
}

void VKMGenericPreferenceNotificationview::storeCheckBox(const QString& key, const tv::Button* box,
                                                         std::initializer_list<QWidget*> followers) const {
  // Followers change at once, without waiting for the queued write. The box is stored as 1 or 0,
  // and a null box as 0.
  enableFollowers(box, followers);
  storeSetting(key, qint64(isOn(box)));
}

void VKMGenericPreferenceNotificationview::storeSelectedTag(const QString& key, const tv::PopUpButton* popup) const {
  storeSetting(key, vkm::selectedTag(popup));
}

void VKMGenericPreferenceNotificationview::runShortcutIfOn(const tv::Button* active, const tv::TextField* name) {
  // Needs both controls, a ticked box and a name that isn't empty; otherwise it returns quietly.
  if (!active || active->state() == 0 || !name) return;
  const QString shortcut = name->stringValue();
  if (!shortcut.isEmpty()) runShortcut(shortcut);
}

bool VKMGenericPreferenceNotificationview::event(QEvent* event) {
  // The base class handles the event first, so the fit measures the contents after the polish or
  // font change has been applied. The fit doesn't alter the result passed back.
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange) vkm::pane::fitToContents(this);
  return handled;
}
