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
  void prepare() { prepared_ = true; }
  bool isPrepared() const { return prepared_; }

  // The shortcut slot of a status id (a module id or the combined window), once per id.
  void registerShortcutSlot(const QString& statusId);
  QStringList shortcutSlots() const { return slots_; }

  // A shortcut of `statusId` was pressed.
  void shortcutFired(const QString& statusId);

 private:
  QPointer<QObject> delegate_;
  QStringList slots_;
  bool prepared_ = false;
};
