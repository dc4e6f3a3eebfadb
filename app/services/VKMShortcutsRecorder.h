#pragma once
// Global keyboard shortcuts that open module windows: one recorder for the
// combined window ("hotKeyCombined") and one for the module selected in the
// preferences ("hotkey.<module id>"). Each shortcut is stored in the group
// suite and registered with the hot-key centre under the same identifier;
// when it fires, the delegate (the main controller) is asked by name to open
// the window.
#include "platform/desktop/HotKeys.h"
#include "platform/gui/ShortcutRecorder.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

// The target of a module's hot key: remembers the module it opens.
class VKMShortCutsActionIdentifiers : public QObject {
  Q_OBJECT
 public:
  explicit VKMShortCutsActionIdentifiers(const QString& bundleIdentifier) : bundleIdentifier_(bundleIdentifier) {}
  QString bundleIdentifier() const { return bundleIdentifier_; }
  QObject* delegate() const { return delegate_; }
  void setDelegate(QObject* delegate) { delegate_ = delegate; }
  // The hot key's action.
  Q_INVOKABLE void openWindow(QObject* sender = nullptr);

 private:
  QString bundleIdentifier_;
  QPointer<QObject> delegate_;
};

class VKMShortcutsRecorder : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kCombinedWindowIdentifier = "com.brantholm.combinedwindow";
  static constexpr const char* kHotKeyCombined = "hotKeyCombined";

  VKMShortcutsRecorder() = default;

  Q_INVOKABLE void setDelegate(QObject* delegate) { delegate_ = delegate; }
  QObject* delegate() const { return delegate_; }

  // Outlets (the preferences window's controls).
  void setTheGlobalKeyRecorderCombined(tv::ShortcutRecorder* recorder) { combinedRecorder_ = recorder; }
  void setTheGlobalKeyRecorderForModules(tv::ShortcutRecorder* recorder) { moduleRecorder_ = recorder; }
  void setLabel(QLabel* label) { label_ = label; }
  tv::ShortcutRecorder* theGlobalKeyRecorderCombined() const { return combinedRecorder_; }
  tv::ShortcutRecorder* theGlobalKeyRecorderForModules() const { return moduleRecorder_; }
  QLabel* label() const { return label_; }
  tv::ShortcutValidator* validator() const { return validator_; }

  // Once, from the preferences' initialisation: the validator, then the set-up.
  void initShorcutsObject();
  void hotKeyRegisterUpdate();
  static QString kGlobalHotKeyForIdentifier(const QString& bundleIdentifier);

  // A loaded module's stored shortcut, registered at start.
  void preRegisterActionKeyForBundeIdentifier(const QString& bundleIdentifier);
  // A module was selected in the preferences' module list.
  void setPreferencesSelectionBundleIdentifier(const QString& bundleIdentifier);
  QString preferencesSelectionBundleIdentifier() const { return selection_; }
  // The module recorder is enabled exactly for a module with its own status item.
  void setRecorderControlForIdentifierEnable(bool enabled);
  bool isRecorderControlEnabled() const;

  void registerActionKey();
  void registerActionKeyForBundeIdentifier(const QString& bundleIdentifier);

  // The recorders' and the validator's delegate questions.
  Q_INVOKABLE bool shortcutRecorderShouldBeginRecording(QObject* recorder) { return recorder != nullptr; }
  Q_INVOKABLE bool shortcutRecorderCanRecordShortcut(QObject* recorder, const QVariant&) { return recorder != nullptr; }
  Q_INVOKABLE bool shortcutValidatorShouldCheckMenu(QObject* validator) { return validator != nullptr; }
  Q_INVOKABLE void shortcutRecorderDidEndRecording(QObject* recorder);

  // The hot keys' actions.
  Q_INVOKABLE void openWindow(QObject* sender = nullptr);
  Q_INVOKABLE void openWindowForBundleIdentifier(const QString& bundleIdentifier);

 private:
  // The suite value under `key` when it is a shortcut, else nil.
  static QVariant storedShortcut(const QString& key);
  void unregisterModuleHotKey(const QString& identifier);

  QPointer<QObject> delegate_;
  QPointer<tv::ShortcutRecorder> combinedRecorder_;
  QPointer<tv::ShortcutRecorder> moduleRecorder_;
  QPointer<QLabel> label_;
  QPointer<tv::ShortcutValidator> validator_;
  QPointer<tv::HotKey> hotKeyCombined_;
  QString selection_;
  bool recorderEnabled_ = false;
};
