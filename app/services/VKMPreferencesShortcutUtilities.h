#pragma once
// The Utilities tab of the preferences window: the items of the Utilities menu
// in a table, each row with the item's icon, title and a shortcut recorder. A
// recorded shortcut becomes a global hot key that sends the item's action to
// its target with the hot key (whose tag is the item's tag). The shortcuts are
// stored in "vkmGlobalShortcutsForUtilities", keyed by the MD5String of the
// item's title, which is also the hot key's identifier.
#include "platform/desktop/HotKeys.h"
#include "platform/gui/ShortcutRecorder.h"
#include "platform/menu/Menu.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QTableWidget;

// One row of the table.
class VKMPreferenceShortcutsUTvCellView : public QWidget {
  Q_OBJECT
 public:
  explicit VKMPreferenceShortcutsUTvCellView(const QString& identifier, QWidget* parent = nullptr);

  QString identifier() const { return objectName(); }
  QLabel* name() const { return name_; }
  QLabel* iconImageView() const { return iconImageView_; }
  tv::ShortcutRecorder* recorder() const { return recorder_; }
  tv::ShortcutValidator* validator() const { return validator_; }
  qint64 idx() const { return idx_; }
  void setIdx(qint64 idx) { idx_ = idx; }
  QObject* delegate() const { return delegate_; }
  void setDelegate(QObject* delegate) { delegate_ = delegate; }

  // The validator, then hotKeyRegisterUpdate.
  void setUp();
  void hotKeyRegisterUpdate();
  // MD5String of the title this cell shows.
  QString kGlobalHotKeyForCurrentUtility() const;
  // Asks the delegate to register item `index`.
  void registerActionKeyForUtilityFor(qint64 index);

  Q_INVOKABLE bool shortcutRecorderShouldBeginRecording(QObject* recorder) { return recorder != nullptr; }
  Q_INVOKABLE bool shortcutRecorderCanRecordShortcut(QObject* recorder, const QVariant&) { return recorder != nullptr; }
  Q_INVOKABLE bool shortcutValidatorShouldCheckMenu(QObject* validator) { return validator != nullptr; }
  Q_INVOKABLE void shortcutRecorderDidEndRecording(QObject* recorder);

 private:
  QLabel* name_ = nullptr;
  QLabel* iconImageView_ = nullptr;
  tv::ShortcutRecorder* recorder_ = nullptr;
  QPointer<tv::ShortcutValidator> validator_;
  qint64 idx_ = 0;
  QPointer<QObject> delegate_;
};

class VKMPreferencesShortcutUtilities : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kShortcutsKey = "vkmGlobalShortcutsForUtilities";
  static constexpr const char* kColumnIdentifier = "UtilityShortcut";

  explicit VKMPreferencesShortcutUtilities(QWidget* parent = nullptr);

  // Keeps the items and registers the stored shortcut of each (0, 1, 2, ...).
  void setUtilitiesShortcuts(const QList<tv::MenuItem*>& items);
  QList<QPointer<tv::MenuItem>> utilitiesShortcuts() const { return items_; }
  Q_INVOKABLE void registerActionKeyForIndex(const QVariant& index);

  // "D41D-8CD9-8F00B204-E98009-98ECF8-427E": the MD5 of the UTF-8 bytes in
  // groups of 4, 4, 8, 6, 6 and 4 upper-case hexadecimal digits.
  static QString MD5String(const QString& text);
  static QString kGlobalHotKeyForUtility(const QString& title) { return MD5String(title); }
  // The stored value for an item key when it is a shortcut, else nil.
  static QVariant storedShortcut(const QString& key);

  QTableWidget* tvShortcuts() const { return tvShortcuts_; }
  // The line that tells where shortcuts cannot act everywhere (hidden where they can).
  QLabel* reachNote() const { return reachNote_; }
  void updateReachNote();
  int numberOfRowsInTableView() const { return int(items_.size()); }
  VKMPreferenceShortcutsUTvCellView* viewForRow(int row);
  // Makes the rows again from the item array.
  void reloadData();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QTableWidget* tvShortcuts_ = nullptr;
  QLabel* reachNote_ = nullptr;
  QList<QPointer<tv::MenuItem>> items_;
};
