/*
 * Shows menu items in a table with one shortcut recorder per row and turns recorded shortcuts into
 * global hot keys. Handing in the items registers what is stored for each. Recording in a row
 * updates the stored map, then asks the table, as the cell's delegate, to register that item
 * again. Both sides find the entry through a hash of the title, so the cell's text has to equal
 * the menu item's title. A cell needs its delegate, index and name before setUp, which already
 * reads the store and registers.
 */
#include "app/services/VKMPreferencesShortcutUtilities.h"

#include "app/core/HostBundle.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Perform.h"
#include "platform/desktop/HotKeys.h"
#include "platform/gui/ShortcutRecorder.h"

#include <QCryptographicHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr qint64 kAllowedFlags = 0x9e0000;
constexpr int kFocusRingNone = 1;
constexpr int kRowHeight = 34;

QString shortcutsKey() { return QString::fromLatin1(VKMPreferencesShortcutUtilities::kShortcutsKey); }
}  // namespace

// --- cell ---

VKMPreferenceShortcutsUTvCellView::VKMPreferenceShortcutsUTvCellView(const QString& identifier, QWidget* parent)
    : QWidget(parent) {
  setObjectName(identifier);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 2, 8, 2);
  layout->setSpacing(8);
  iconImageView_ = new QLabel(this);
  iconImageView_->setFixedSize(20, 20);
  iconImageView_->setScaledContents(true);
  name_ = new QLabel(this);
  recorder_ = new tv::ShortcutRecorder(this);
  layout->addWidget(iconImageView_);
  layout->addWidget(name_, 1);
  layout->addWidget(recorder_);
}

void VKMPreferenceShortcutsUTvCellView::setUp() {
  // Made once and kept, so running setUp again does not pile up validators on the cell.
  if (!validator_) validator_ = new tv::ShortcutValidator(this, this);
  hotKeyRegisterUpdate();
}

void VKMPreferenceShortcutsUTvCellView::hotKeyRegisterUpdate() {
  recorder_->setEnabled(true);
  recorder_->setFocusRingType(kFocusRingNone);
  recorder_->setDelegate(this);
  recorder_->setValidator(validator_);
  recorder_->setAllowedModifierFlags(kAllowedFlags, 0, false);
  // A reused cell shows the shortcut of the item it shows now, or none.
  recorder_->setObjectValue(VKMPreferencesShortcutUtilities::storedShortcut(kGlobalHotKeyForCurrentUtility()));
  // Runs even when nothing is stored, because registering also removes a hot key left from before.
  registerActionKeyForUtilityFor(idx_);
}

QString VKMPreferenceShortcutsUTvCellView::kGlobalHotKeyForCurrentUtility() const {
  return VKMPreferencesShortcutUtilities::MD5String(name_->text());
}

void VKMPreferenceShortcutsUTvCellView::registerActionKeyForUtilityFor(qint64 index) {
  // The method is found by its name as text, so renaming registerActionKeyForIndex in the table
  // would break this without a compile error.
  tv::perform(delegate_, "registerActionKeyForIndex:", {QVariant::fromValue<qint64>(index)});
}

void VKMPreferenceShortcutsUTvCellView::shortcutRecorderDidEndRecording(QObject* sender) {
  if (sender != recorder_) return;
  tv::UserDefaults suite = VKMUserDefaults::appUserDefaults();
  // All shortcuts share one map under one key, so the whole map is read, one entry replaced and
  // the map written back; the other items' entries survive.
  QVariantMap stored = suite.object(shortcutsKey()).toMap();
  const QVariant value = recorder_->objectValue();
  // A cleared recorder leaves an empty map under its key instead of removing the entry.
  // storedShortcut does not take that for a shortcut, so the item ends up without a hot key.
  stored.insert(kGlobalHotKeyForCurrentUtility(), value.isValid() ? value : QVariantMap());
  suite.setObject(shortcutsKey(), stored);
  suite.synchronize();
  // Has to follow the write: the registration reads the shortcut from the store, not from the
  // recorder.
  registerActionKeyForUtilityFor(idx_);
}

// --- the tab view ---

VKMPreferencesShortcutUtilities::VKMPreferencesShortcutUtilities(QWidget* parent) : QWidget(parent) {
  setFixedSize(560, 320);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 20);
  layout->setSpacing(8);
  auto* caption = new QLabel(host::localized(QStringLiteral("Global shortcuts for the Utilities menu:")), this);
  layout->addWidget(caption);
  tvShortcuts_ = new QTableWidget(0, 1, this);
  tvShortcuts_->setObjectName(QStringLiteral("tvShortcuts"));
  tvShortcuts_->horizontalHeader()->hide();
  tvShortcuts_->horizontalHeader()->setStretchLastSection(true);
  tvShortcuts_->verticalHeader()->hide();
  tvShortcuts_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  tvShortcuts_->setSelectionMode(QAbstractItemView::NoSelection);
  tvShortcuts_->setFocusPolicy(Qt::NoFocus);
  tvShortcuts_->setShowGrid(false);
  tvShortcuts_->setAlternatingRowColors(true);
  // The header is hidden, but reloadData reads this item's text as the cells' identifier and would
  // dereference null without it.
  tvShortcuts_->setHorizontalHeaderItem(0, new QTableWidgetItem(QString::fromLatin1(kColumnIdentifier)));
  layout->addWidget(tvShortcuts_, 1);
  // Where the session keeps shortcuts from acting everywhere, the pane says so.
  reachNote_ = new QLabel(this);
  reachNote_->setObjectName(QStringLiteral("shortcutReachNote"));
  reachNote_->setWordWrap(true);
  layout->addWidget(reachNote_);
  updateReachNote();
  connect(&tv::HotKeyCenter::sharedCenter(), &tv::HotKeyCenter::reachChanged, this,
          &VKMPreferencesShortcutUtilities::updateReachNote);
}

void VKMPreferencesShortcutUtilities::updateReachNote() {
  const QString note = tv::HotKeyCenter::sharedCenter().reachNote();
  // The note from the center serves as the translation key; an empty one is not looked up and just
  // hides the line.
  reachNote_->setText(note.isEmpty() ? note : host::localized(note));
  reachNote_->setVisible(!note.isEmpty());
}

QString VKMPreferencesShortcutUtilities::MD5String(const QString& text) {
  const QByteArray d = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
  // Hyphens after the 2nd, 4th, 8th, 11th and 14th byte.
  QString out;
  int from = 0;
  // The six groups add up to the 16 bytes of an MD5. The position counts hexadecimal digits, two
  // per byte, and runs 0, 4, 8, 16, 22, 28, 32. Stored shortcuts are filed under this text, so
  // another grouping would lose them.
  for (int bytes : {2, 2, 4, 3, 3, 2}) {
    if (from) out += QLatin1Char('-');
    out += QString::fromLatin1(d.mid(from, bytes * 2));
    from += bytes * 2;
  }
  return out;
}

QVariant VKMPreferencesShortcutUtilities::storedShortcut(const QString& key) {
  const QVariant all = VKMUserDefaults::appUserDefaults().object(shortcutsKey());
  if (all.typeId() != QMetaType::QVariantMap) return {};
  return tv::shortcut::shortcutOrNil(all.toMap().value(key));
}

void VKMPreferencesShortcutUtilities::setUtilitiesShortcuts(const QList<tv::MenuItem*>& items) {
  items_.clear();
  for (tv::MenuItem* item : items) items_.append(item);
  // Registration looks items up by index, so the list has to be complete before this loop starts.
  for (qsizetype i = 0; i < items_.size(); ++i) registerActionKeyForIndex(QVariant::fromValue<qint64>(i));
  // A hidden table is left alone, since showEvent builds the rows anyway.
  if (isVisible()) reloadData();
}

void VKMPreferencesShortcutUtilities::registerActionKeyForIndex(const QVariant& index) {
  const qint64 i = index.toLongLong();
  // The items are held by QPointer, so one deleted since the list was set reads as null and is
  // skipped.
  if (i < 0 || i >= items_.size() || !items_.at(i)) return;
  tv::MenuItem* item = items_.at(i);
  const QString key = kGlobalHotKeyForUtility(item->title());
  auto& center = tv::HotKeyCenter::sharedCenter();
  // The old hot key goes before the store is consulted; otherwise a cleared shortcut would return
  // early below and leave it active.
  if (tv::HotKey* old = center.hotKeyWithIdentifier(key)) {
    old->setTarget(nullptr);
    center.unregisterHotKey(old);
  }
  const QVariant stored = storedShortcut(key);
  if (!stored.isValid()) return;
  auto* hotKey = new tv::HotKey(key, stored, item->target(), item->action());
  hotKey->setTag(item->tag());
  center.registerHotKey(hotKey);
}

VKMPreferenceShortcutsUTvCellView* VKMPreferencesShortcutUtilities::viewForRow(int row) {
  return qobject_cast<VKMPreferenceShortcutsUTvCellView*>(tvShortcuts_->cellWidget(row, 0));
}

void VKMPreferencesShortcutUtilities::reloadData() {
  const int rows = numberOfRowsInTableView();
  tvShortcuts_->setRowCount(rows);
  const QString column = tvShortcuts_->horizontalHeaderItem(0)->text();
  for (int r = 0; r < rows; ++r) {
    // Rows are made again each time, so a row always records under the key
    // of the item it shows.
    auto* cell = new VKMPreferenceShortcutsUTvCellView(column);
    cell->setDelegate(this);
    cell->setIdx(r);
    tv::MenuItem* item = items_.at(r);
    cell->name()->setText(item ? item->title() : QString());
    const QIcon icon = item ? item->image() : QIcon();
    cell->iconImageView()->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(QSize(20, 20), devicePixelRatioF()));
    // Comes last because it uses the title, index and delegate set above. It also registers the
    // row's hot key again, so each rebuild of the table does that for its items.
    cell->setUp();
    // The table takes ownership of the cell and deletes the one it held in this place.
    tvShortcuts_->setCellWidget(r, 0, cell);
  }
}

void VKMPreferencesShortcutUtilities::showEvent(QShowEvent* event) {
  reloadData();
  QWidget::showEvent(event);
}
