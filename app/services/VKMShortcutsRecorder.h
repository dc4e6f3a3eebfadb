#pragma once
// Global keyboard shortcuts that open module windows. Each loaded module gets a
// shortcut slot; when a shortcut fires, the delegate (the main controller) opens
// the window of its status id. The keys themselves are recorded by the
// preferences window.
#include <QObject>
#include <QPointer>
#include <QStringList>

class VKMShortcutsRecorder : public QObject {
  Q_OBJECT
 public:
  VKMShortcutsRecorder() = default;

  Q_INVOKABLE void setDelegate(QObject* delegate) { delegate_ = delegate; }
  QObject* delegate() const { return delegate_; }

  // Readies the recorder (the preferences object calls it once).
  void initShorcutsObject() { prepared_ = true; }
  void prepare() { initShorcutsObject(); }
  bool isPrepared() const { return prepared_; }

  // The shortcut slot of a status id (a module id or the combined window), once per id.
  void registerShortcutSlot(const QString& statusId);
  // The preferences window's calls: a module's stored hot key, the module
  // selected in the window and whether its hot-key control is enabled. The
  // recorder controls come later; for now the calls are kept.
  void preRegisterActionKeyForBundeIdentifier(const QString& statusId) { registerShortcutSlot(statusId); }
  void setPreferencesSelectionBundleIdentifier(const QString& statusId) { selection_ = statusId; }
  QString preferencesSelectionBundleIdentifier() const { return selection_; }
  void setRecorderControlForIdentifierEnable(bool enabled) { recorderEnabled_ = enabled; }
  bool isRecorderControlEnabled() const { return recorderEnabled_; }
  QStringList shortcutSlots() const { return slots_; }

  // A shortcut of `statusId` was pressed.
  void shortcutFired(const QString& statusId);

 private:
  QPointer<QObject> delegate_;
  QStringList slots_;
  QString selection_;
  bool prepared_ = false;
  bool recorderEnabled_ = false;
};
