/*
 * Keeps three things in step: the shortcut stored in the defaults suite, the value shown in a
 * recorder control and the hot key registered with the centre. When a recording ends, the new
 * value is stored first and the hot key is then replaced under the same identifier. Selecting a
 * module goes the other way, from the store into the control and on to registration. A hot key
 * that fires ends in the delegate's openWindowForBundleIdentifier:, directly for the combined
 * window and through a small target object for a module. The controls should be set before
 * initShorcutsObject, because a missing one is skipped there.
 */
#include "app/services/VKMShortcutsRecorder.h"

#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Perform.h"
#include "platform/desktop/HotKeys.h"
#include "platform/gui/ShortcutRecorder.h"

#include <QLabel>
#include <QPalette>

namespace {
// Shift, control, option, command and function.
constexpr qint64 kAllowedFlags = 0x9e0000;
constexpr int kFocusRingNone = 1;
}  // namespace

void VKMShortCutsActionIdentifiers::openWindow(QObject*) {
  // The identifier travels with the target, so nothing has to work out which module's key fired.
  tv::perform(delegate_, "openWindowForBundleIdentifier:", {bundleIdentifier_});
}

void VKMShortcutsRecorder::initShorcutsObject() {
  // A repeated call keeps the existing validator and just runs the set-up again.
  if (!validator_) validator_ = new tv::ShortcutValidator(this, this);
  hotKeyRegisterUpdate();
}

void VKMShortcutsRecorder::hotKeyRegisterUpdate() {
  if (combinedRecorder_) combinedRecorder_->setEnabled(true);
  for (tv::ShortcutRecorder* recorder : {combinedRecorder_.data(), moduleRecorder_.data()}) {
    if (!recorder) continue;
    recorder->setFocusRingType(kFocusRingNone);
    recorder->setDelegate(this);
    recorder->setValidator(validator_);
    recorder->setAllowedModifierFlags(kAllowedFlags, 0, false);
  }
  const QVariant combined = storedShortcut(QString::fromLatin1(kHotKeyCombined));
  // With nothing stored, the control keeps the value it has. This must come before
  // registerActionKey, which reads the shortcut from the control and not from the store.
  if (combinedRecorder_ && combined.isValid()) combinedRecorder_->setObjectValue(combined);
  registerActionKey();
}

QString VKMShortcutsRecorder::kGlobalHotKeyForIdentifier(const QString& bundleIdentifier) {
  return QStringLiteral("hotkey.%1").arg(bundleIdentifier);
}

QVariant VKMShortcutsRecorder::storedShortcut(const QString& key) {
  return tv::shortcut::shortcutOrNil(VKMUserDefaults::appUserDefaults().object(key));
}

void VKMShortcutsRecorder::registerActionKey() {
  auto& center = tv::HotKeyCenter::sharedCenter();
  const QString identifier = QString::fromLatin1(kHotKeyCombined);
  // The old key goes first, so the identifier does not stand for two hot keys at once. Without a
  // combined recorder the new key gets an invalid value.
  center.unregisterHotKey(center.hotKeyWithIdentifier(identifier));
  auto* hotKey = new tv::HotKey(identifier, combinedRecorder_ ? combinedRecorder_->objectValue() : QVariant(), this,
                                "openWindow:");
  hotKeyCombined_ = hotKey;
  center.registerHotKey(hotKey);
}

void VKMShortcutsRecorder::unregisterModuleHotKey(const QString& identifier) {
  auto& center = tv::HotKeyCenter::sharedCenter();
  tv::HotKey* old = center.hotKeyWithIdentifier(identifier);
  if (!old) return;
  // The old target loses its delegate before the key is unregistered, so it no longer has a way to
  // reach this object.
  if (auto* target = qobject_cast<VKMShortCutsActionIdentifiers*>(old->target())) target->setDelegate(nullptr);
  old->setTarget(nullptr);
  center.unregisterHotKey(old);
}

// Takes the shortcut from the module recorder, so that control must already show this module's
// value. Otherwise another module's shortcut would be registered under this identifier.
void VKMShortcutsRecorder::registerActionKeyForBundeIdentifier(const QString& bundleIdentifier) {
  const QString identifier = kGlobalHotKeyForIdentifier(bundleIdentifier);
  unregisterModuleHotKey(identifier);
  auto* target = new VKMShortCutsActionIdentifiers(bundleIdentifier);
  target->setDelegate(this);
  auto* hotKey = new tv::HotKey(identifier, moduleRecorder_ ? moduleRecorder_->objectValue() : QVariant(), target,
                                "openWindow:");
  target->setParent(hotKey);  // the hot key keeps its target
  tv::HotKeyCenter::sharedCenter().registerHotKey(hotKey);
}

// Works from the store instead of the recorder, so it can run for modules that are not selected.
// The old key is removed before the stored value is checked, so a module with nothing stored ends
// up with no hot key.
void VKMShortcutsRecorder::preRegisterActionKeyForBundeIdentifier(const QString& bundleIdentifier) {
  if (bundleIdentifier.isEmpty()) return;
  const QString identifier = kGlobalHotKeyForIdentifier(bundleIdentifier);
  unregisterModuleHotKey(identifier);
  const QVariant stored = storedShortcut(identifier);
  if (!stored.isValid()) return;
  auto* target = new VKMShortCutsActionIdentifiers(bundleIdentifier);
  target->setDelegate(this);
  auto* hotKey = new tv::HotKey(identifier, stored, target, "openWindow:");
  target->setParent(hotKey);
  tv::HotKeyCenter::sharedCenter().registerHotKey(hotKey);
}

void VKMShortcutsRecorder::setPreferencesSelectionBundleIdentifier(const QString& bundleIdentifier) {
  selection_ = bundleIdentifier;
  // The control is loaded before registration reads it. A module without a stored shortcut passes
  // an invalid value, so the previous module's shortcut is not carried over.
  if (moduleRecorder_) moduleRecorder_->setObjectValue(storedShortcut(kGlobalHotKeyForIdentifier(bundleIdentifier)));
  registerActionKeyForBundeIdentifier(bundleIdentifier);
}

void VKMShortcutsRecorder::setRecorderControlForIdentifierEnable(bool enabled) {
  // Greyed through its state, not a colour copied from the palette of the
  // moment: that one stayed when the theme changed (black on a dark pane).
  if (label_) label_->setEnabled(enabled);
  if (moduleRecorder_) moduleRecorder_->setEnabled(enabled);
  // Remembered so that isRecorderControlEnabled can still answer when there is no control.
  recorderEnabled_ = enabled;
}

bool VKMShortcutsRecorder::isRecorderControlEnabled() const {
  return moduleRecorder_ ? moduleRecorder_->isEnabled() : recorderEnabled_;
}

void VKMShortcutsRecorder::shortcutRecorderDidEndRecording(QObject* sender) {
  tv::UserDefaults suite = VKMUserDefaults::appUserDefaults();
  const auto store = [&suite](const QString& key, const QVariant& value) {
    // An invalid value means the shortcut was cleared, so its key is removed from the suite.
    if (value.isValid())
      suite.setObject(key, value);
    else
      suite.removeObject(key);
    suite.synchronize();
  };
  // The null test matters: a null sender would equal an unset recorder pointer, and the branch
  // would then call through it.
  if (sender && sender == combinedRecorder_) {
    store(QString::fromLatin1(kHotKeyCombined), combinedRecorder_->objectValue());
    registerActionKey();
  } else if (sender && sender == moduleRecorder_) {
    // Without a selected module there is no key to store the shortcut under.
    if (selection_.isEmpty()) return;
    store(kGlobalHotKeyForIdentifier(selection_), moduleRecorder_->objectValue());
    registerActionKeyForBundeIdentifier(selection_);
  }
}

void VKMShortcutsRecorder::openWindow(QObject*) {
  openWindowForBundleIdentifier(QString::fromLatin1(kCombinedWindowIdentifier));
}

void VKMShortcutsRecorder::openWindowForBundleIdentifier(const QString& bundleIdentifier) {
  tv::perform(delegate_, "openWindowForBundleIdentifier:", {bundleIdentifier});
}
