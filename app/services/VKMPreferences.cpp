#include "app/services/VKMPreferences.h"

#include "app/core/HostBundle.h"
#include "app/core/VKMHostKeys.h"
#include "app/services/JNColorThemeButton.h"
#include "app/services/MHPreferenceContentView.h"
#include "app/services/VKMButtonMainBS.h"
#include "app/services/VKMOpenAtLogin.h"
#include "app/services/VKMPreferencesImages.h"
#include "app/services/VKMPreferencesShortcutUtilities.h"
#include "app/services/YRAboutButton.h"
#include "app/services/VKMShortcutsRecorder.h"
#include "common/modules/VKMDisplaynameForModules.h"
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMGenericPreferenceNotificationview.h"
#include "common/modules/VKMGenericPreferencesModuleview.h"
#include "common/modules/VKMIconsForModules.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMUserDefaults.h"
#include "common/modules/YROSVersion.h"
#include "common/services/VKMHelperObject.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/bundle/StandardImages.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Perform.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/Button.h"
#include "platform/gui/PopUpButton.h"
#include "platform/gui/View.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <limits>

namespace {

const QString kShowInMenuBar = QStringLiteral("showInMenuBar");
const QString kModulesHeader = QStringLiteral("modules");
// A row's template picture, which its icon is tinted from.
constexpr int kTemplateRole = Qt::UserRole + 1;

// Keeps a top-level window's frame within the available area of the screen it
// is on: sized down to the area where its minimum size allows, then moved in.
// A window the area still cannot hold keeps its top left corner in it.
void keepOnItsScreen(QWidget* window) {
  QScreen* screen = window->screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = window->frameGeometry();
  const QRect inner = window->geometry();
  const QMargins decoration(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                            frame.bottom() - inner.bottom());
  const QSize size =
      window->size().boundedTo(area.size().shrunkBy(decoration)).expandedTo(window->minimumSize());
  if (size != window->size()) window->resize(size);
  const QSize outer = size.grownBy(decoration);
  const QPoint at(std::max(area.left(), std::min(frame.left(), area.right() + 1 - outer.width())),
                  std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - outer.height())));
  if (at != frame.topLeft()) window->move(at);  // a top level's position is its frame's
}

// A template picture takes the colour of the text beside it.
QIcon templateIcon(const QImage& image, const QColor& ink) {
  if (image.isNull()) return {};
  QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&tinted);
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(tinted.rect(), ink);
  p.end();
  return QIcon(QPixmap::fromImage(tinted));
}

bool isSensorModule(const QString& id) { return id == vkmhost::kFans || id == vkmhost::kTEMP; }

}  // namespace

VKMPreferences::VKMPreferences() : shortcutsUtilities_(std::make_unique<VKMPreferencesShortcutUtilities>()) {
  outlineModel_ = new QStandardItemModel(this);
  buildWindow();
}

VKMPreferences::~VKMPreferences() {
  // Module panes go back to their modules, and nothing of ours is deleted
  // twice: take everything out of its container before the window goes.
  themeTimer_.reset();
  if (aboutWindow_) {
    aboutView_->setParent(nullptr);
    delete aboutWindow_.data();
  }
  releaseContainer(moduleViewContainer_);
  releaseContainer(moduleNotificationViewContainer_);
  if (contentView_) releaseContainer(contentView_);
}

void VKMPreferences::initPreferencesObject() {
  if (isAlreadyAwake_) return;
  isAlreadyAwake_ = true;
  for (QAction* item : toolbarItems()) item->setText(host::localized(item->text()));
  setToolbarImages();
  // The pictures take the toolbar's and the lists' text colour again when the
  // palette changes (the desktop turned dark or light).
  toolBar_->installEventFilter(this);
  moduleOutlineView_->installEventFilter(this);
  connect(&tv::Appearance::instance(), &tv::Appearance::changed, this, [this] { themeChangedNotification(); });
  // The outlines: one root item over the module list.
  outlineModel_->clear();
  identifiersArray_.clear();
  rootItem_ = new QStandardItem(host::localized(QStringLiteral("Modules")));
  rootItem_->setData(kModulesHeader, Qt::UserRole);
  rootItem_->setFlags(Qt::ItemIsEnabled);
  QFont bold = rootItem_->font();
  bold.setBold(true);
  rootItem_->setFont(bold);
  outlineModel_->appendRow(rootItem_);
  loadPreferences();
  applyDefaultAccessibilityLabels();
  if (recorder_) {
    recorder_->setTheGlobalKeyRecorderCombined(theGlobalKeyRecorderCombined_);
    recorder_->setTheGlobalKeyRecorderForModules(theGlobalKeyRecorderForModules_);
    recorder_->setLabel(moduleShortcutLabel_);
    recorder_->initShorcutsObject();
  }
  setTabPosition(0);
}

// Tabs.

QList<QAction*> VKMPreferences::toolbarItems() const { return toolbarGroup_->actions(); }

void VKMPreferences::placeTabs() {
  // Centred, the tabs would move with the window's width: a second click at
  // the same place would land on another tab.
  int narrowest = std::numeric_limits<int>::max();
  int tabs = 0;
  const int spacing = toolBar_->layout() ? toolBar_->layout()->spacing() : 0;
  for (QAction* item : toolbarItems()) {
    if (QWidget* tab = tabViewForPosition(item->property("tag").toLongLong()))
      narrowest = std::min(narrowest, tab->width());
    if (QWidget* button = toolBar_->widgetForAction(item)) tabs += button->sizeHint().width() + spacing;
  }
  if (narrowest == std::numeric_limits<int>::max()) return;
  const QMargins margins = toolBar_->contentsMargins() + (toolBar_->layout() ? toolBar_->layout()->contentsMargins() : QMargins());
  const int inset = std::max(0, (narrowest - margins.left() - margins.right() - tabs) / 2);
  if (tabsInset_->minimumWidth() != inset) tabsInset_->setFixedWidth(inset);
}

void VKMPreferences::actionButtonToolBarPressed(QObject* sender) {
  if (!sender) return;
  setTabPosition(sender->property("tag").toLongLong());
}

QWidget* VKMPreferences::tabViewForPosition(qint64 position) const {
  switch (position) {
    case 0:
      return generalView_.get();
    case 1:
      return appearanceView_.get();
    case 2:
      return modulesView_.get();
    case 3:
      return notificationView_.get();
    case 7:
      return shortcutsUtilities_.get();
    case 8:
      return backupRestoreView_.get();
    default:
      return nullptr;
  }
}

QString VKMPreferences::selectedToolbarItemIdentifier() const {
  QAction* checked = toolbarGroup_->checkedAction();
  return checked ? checked->objectName() : QString();
}

void VKMPreferences::setTabPosition(qint64 position) {
  tabPosition_ = position;
  static const QHash<qint64, QString> identifiers{{0, QStringLiteral("General")},    {1, QStringLiteral("Appearance")},
                                                  {2, QStringLiteral("Modules")},    {3, QStringLiteral("Notification")},
                                                  {7, QStringLiteral("Utilities")}};
  // Tab 8 has no identifier of its own: the item clicked stays selected.
  if (identifiers.contains(position))
    for (QAction* item : toolbarItems())
      if (item->objectName() == identifiers.value(position)) item->setChecked(true);

  releaseContainer(contentView_);
  contentView_->update();
  // An empty title shows the executable's name on Linux window managers.
  window_->setWindowTitle(host::localized(QStringLiteral("Tally Vane Preferences")));
  QWidget* tab = tabViewForPosition(position);
  const QSize size = tab ? tab->size() : QSize(0, 0);
  placeTabs();
  // The window fits the tab and cannot be resized; Qt keeps its top left
  // corner where it is, and so the tabs under the pointer.
  contentView_->setFixedSize(size);
  fitWindowToTab();
  if (tab) {
    tab->setParent(contentView_);
    tab->move(0, 0);
    tab->show();
  }
  // A larger tab grows the window right and down, off the screen near its edges.
  if (window_->isVisible()) keepOnItsScreen(window_.get());
  reloadOutlines();
}

// Module list.

void VKMPreferences::addModule(const QString& bundleIdentifier) {
  QString name = VKMDisplaynameForModules::displayname()->displaynameForBundleIdentifier(bundleIdentifier);
  if (name.isEmpty()) name = QStringLiteral("Unknown");
  const bool listed = std::any_of(identifiersArray_.cbegin(), identifiersArray_.cend(),
                                  [&](const QVariant& e) { return e.toMap().contains(bundleIdentifier); });
  if (!listed) {
    identifiersArray_.append(QVariantMap{{bundleIdentifier, name}});
    // By name without regard to case, whatever the locale: "battery" before "Bluetooth".
    std::stable_sort(identifiersArray_.begin(), identifiersArray_.end(), [](const QVariant& a, const QVariant& b) {
      return a.toMap().first().toString().compare(b.toMap().first().toString(), Qt::CaseInsensitive) < 0;
    });
  }
  reloadOutlines();
  selectModuleRow(1);
  selectNotificationRow(1);
  if (recorder_) recorder_->preRegisterActionKeyForBundeIdentifier(bundleIdentifier);
}

void VKMPreferences::removeModule(const QString&) {}

QStringList VKMPreferences::moduleListEntries() const {
  QStringList out;
  for (const QVariant& e : identifiersArray_) out << e.toMap().first().toString();
  return out;
}

QString VKMPreferences::bundleIdentifierForRow(int row) const {
  if (row < 1 || row > identifiersArray_.size()) return {};
  return identifiersArray_.at(row - 1).toMap().firstKey();
}

void VKMPreferences::reloadOutlines() {
  if (!rootItem_) return;
  // Rows are made anew from the list, keeping each outline's selected row.
  const auto selectedRowOf = [this](QTreeView* outline) {
    const QModelIndexList rows = outline->selectionModel()->selectedIndexes();
    if (rows.isEmpty()) return -1;
    return rows.first().parent().isValid() ? rows.first().row() + 1 : 0;
  };
  const int moduleRow = selectedRowOf(moduleOutlineView_);
  const int notificationRow = selectedRowOf(notificationOutlineView_);
  const QSignalBlocker blockModules(moduleOutlineView_->selectionModel());
  const QSignalBlocker blockNotifications(notificationOutlineView_->selectionModel());

  rootItem_->removeRows(0, rootItem_->rowCount());
  const bool helperInstalled = VKMHelperObject::isHelperDownloaded();
  for (const QVariant& e : identifiersArray_) {
    const QVariantMap entry = e.toMap();
    const QString id = entry.firstKey();
    auto* item = new QStandardItem;
    item->setData(id, Qt::UserRole);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (!helperInstalled && isSensorModule(id)) {
      item->setText(host::localized(QStringLiteral("Sensor module")));
      item->setData(VKMPreferencesImages::imageNamed(QStringLiteral("picto_dummy")).bitmap(2.0), kTemplateRole);
    } else {
      item->setText(entry.first().toString());
      QImage icon = VKMIconsForModules::icons()->iconForBundleIdentifier(id);
      if (icon.isNull()) icon = tv::images::actionTemplate();
      item->setData(icon, kTemplateRole);
    }
    rootItem_->appendRow(item);
  }
  tintOutlineIcons();
  for (QTreeView* outline : {moduleOutlineView_, notificationOutlineView_}) outline->expandAll();
  const auto reselect = [this](QTreeView* outline, int row) {
    if (row < 1 || row > rootItem_->rowCount()) return;
    outline->selectionModel()->select(rootItem_->child(row - 1)->index(), QItemSelectionModel::ClearAndSelect);
  };
  reselect(moduleOutlineView_, moduleRow);
  reselect(notificationOutlineView_, notificationRow);
}

void VKMPreferences::tintOutlineIcons() {
  if (!rootItem_) return;
  // Both lists show one model, in one palette.
  const QColor ink = moduleOutlineView_->palette().color(QPalette::Text);
  for (int row = 0; row < rootItem_->rowCount(); ++row) {
    QStandardItem* item = rootItem_->child(row);
    item->setIcon(templateIcon(item->data(kTemplateRole).value<QImage>(), ink));
  }
}

void VKMPreferences::selectModuleRow(int row) {
  if (!rootItem_ || row < 1 || row > rootItem_->rowCount()) return;
  const QModelIndex index = rootItem_->child(row - 1)->index();
  moduleOutlineView_->selectionModel()->clearSelection();
  moduleOutlineView_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
  moduleOutlineView_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void VKMPreferences::selectNotificationRow(int row) {
  if (!rootItem_ || row < 1 || row > rootItem_->rowCount()) return;
  const QModelIndex index = rootItem_->child(row - 1)->index();
  notificationOutlineView_->selectionModel()->clearSelection();
  notificationOutlineView_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
  notificationOutlineView_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void VKMPreferences::outlineViewSelectionDidChange(QTreeView* sender) {
  const QModelIndexList rows = sender->selectionModel()->selectedIndexes();
  if (rows.isEmpty() || !rows.first().parent().isValid()) return;  // nothing, or the header
  const int row = rows.first().row() + 1;
  if (sender == moduleOutlineView_)
    showModulePane(row);
  else if (sender == notificationOutlineView_)
    showNotificationPane(row);
}

QObject* VKMPreferences::controllerFor(const QString& bundleIdentifier) const {
  return modules_.value(bundleIdentifier).value<QObject*>();
}

VKMPreferences::StatusDisplay VKMPreferences::statusDisplay(const QString& bundleIdentifier,
                                                            const QVariant& moduleStatus,
                                                            const QStringList& defaultOff,
                                                            const QStringList& defaultOffWithoutStatus) {
  const auto byList = [&](const QStringList& off) {
    return off.contains(bundleIdentifier) ? StatusDisplay{Off, false, true, true}
                                          : StatusDisplay{Combined, true, false, true};
  };
  // As the host decides: without any stored status the second list holds,
  // without a status of this module the first.
  if (moduleStatus.typeId() != QMetaType::QVariantMap) return byList(defaultOffWithoutStatus);
  const QVariant entry = moduleStatus.toMap().value(bundleIdentifier);
  const QVariantMap fields = entry.toMap();
  if (entry.typeId() != QMetaType::QVariantMap || !fields.contains(vkmhost::kModuleStatusEntry))
    return byList(defaultOff);
  StatusDisplay d;
  d.tag = fields.value(vkmhost::kModuleStatusEntry).toLongLong();
  d.menuBarChoice = fields.contains(kShowInMenuBar) ? tv::UserDefaults::boolValue(fields.value(kShowInMenuBar)) : true;
  // A module on its own item or off is in no combined item, whatever it chose.
  d.inCombinedItem = d.tag == Combined && d.menuBarChoice;
  d.moduleOff = d.tag == Off;
  return d;
}

void VKMPreferences::showModulePane(int row) {
  const QString id = bundleIdentifierForRow(row);
  if (id.isEmpty()) return;
  moduleViewSelectedBundleIdentifier_ = id;
  applyModuleAccessibilityLabels(identifiersArray_.at(row - 1).toMap().first().toString());
  if (recorder_) recorder_->setPreferencesSelectionBundleIdentifier(id);
  showModuleSettingsPane(id);

  const StatusDisplay display = statusDisplay(id, getValueFromThePrefDico(vkmhost::kModuleStatus),
                                              defaultOffModules(), defaultOffModules2());
  const int index = buttonModuleStatus_->findData(display.tag);
  buttonModuleStatus_->setCurrentIndex(index < 0 ? 0 : index);
  buttonShowInStatusbar_->setState(display.inCombinedItem ? 1 : 0);

  const bool helperMissing = isSensorModule(id) && !VKMHelperObject::isHelperDownloaded();
  helperMissingNew2021_->setVisible(helperMissing);
  headerModuleSettings_->setVisible(!helperMissing);
  enableControlsForTag(display.tag);
}

void VKMPreferences::showModuleSettingsPane(const QString& bundleIdentifier) {
  releaseContainer(moduleViewContainer_);
  textNoModulePrefs_->setText(placeholderText(bundleIdentifier, QStringLiteral("No extra settings available for this module.")));
  QWidget* pane = nullptr;
  if (auto* module = qobject_cast<VKMGenericModuleController*>(controllerFor(bundleIdentifier)))
    pane = module->preferencesModuleView();
  else
    pane = tv::perform(controllerFor(bundleIdentifier), "preferencesModuleView").value<QWidget*>();
  replaceModuleView(pane ? pane : emptyModuleSettings_.get(), moduleScrollViewContainer_);
  const QModelIndexList rows = notificationOutlineView_->selectionModel()->selectedIndexes();
  if (!rows.isEmpty() && rows.first().parent().isValid()) showNotificationPane(rows.first().row() + 1);
}

void VKMPreferences::showNotificationPane(int row) {
  const QString id = bundleIdentifierForRow(row);
  if (id.isEmpty()) return;
  applyNotificationAccessibilityLabels(identifiersArray_.at(row - 1).toMap().first().toString());
  releaseContainer(moduleNotificationViewContainer_);
  QWidget* pane = nullptr;
  if (auto* module = qobject_cast<VKMGenericModuleController*>(controllerFor(id)))
    pane = module->preferenceNotificationView();
  else
    pane = tv::perform(controllerFor(id), "preferenceNotificationView").value<QWidget*>();
  // A module that raises no alerts keeps an alerts pane without controls: the
  // placeholder says so instead of an empty page.
  if (pane && pane->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty()) pane = nullptr;
  replaceModuleView(pane ? pane : emptyModuleNotifications_.get(), moduleScrollViewNotification_);
  textNoModuleNotifs_->setText(placeholderText(id, QStringLiteral("No notifications available for this module.")));
}

QString VKMPreferences::placeholderText(const QString& bundleIdentifier, const QString& whenOn) const {
  const bool off = statusDisplay(bundleIdentifier, getValueFromThePrefDico(vkmhost::kModuleStatus), defaultOffModules(),
                                 defaultOffModules2())
                       .moduleOff;
  return host::localized(off ? QStringLiteral("Module Off.") : whenOn);
}

void VKMPreferences::enableControlsForTag(qint64 tag) {
  buttonShowInStatusbar_->setEnabled(tag == Combined);
  if (recorder_) recorder_->setRecorderControlForIdentifierEnable(tag == OwnStatusItem);
}

void VKMPreferences::releaseContainer(QWidget* container) {
  if (!container) return;
  for (QObject* child : container->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget || widget->isWindow()) continue;
    widget->hide();
    widget->setParent(nullptr);
  }
}

void VKMPreferences::replaceModuleView(QWidget* pane, QScrollArea* scrollView) {
  QWidget* document = scrollView->widget();
  // Lay the tab out first, so a tab that has not been shown yet gives the
  // scroll view its real size.
  QList<QWidget*> ancestors;
  for (QWidget* w = scrollView->parentWidget(); w; w = w->parentWidget()) ancestors.prepend(w);
  for (QWidget* w : ancestors)
    if (w->layout()) w->layout()->activate();
  const QSize visible = scrollView->maximumViewportSize();
  // A pane fits its controls to its font when polished.
  pane->ensurePolished();
  const QSize own = pane->size();
  // The document is as tall as the taller of the two and shows from the top.
  // A shorter pane takes at least the scroll view's width and keeps its height at the
  // top: our views keep their subviews' distance from the bottom edge, so a
  // pane stretched to the scroll view's height would show its controls at
  // the bottom of an empty area.
  const int width = own.height() < visible.height() ? std::max(visible.width(), own.width()) : own.width();
  const int height = std::max(own.height(), visible.height());
  document->resize(width, height);
  pane->setParent(document);
  tv::View::setFrameOf(pane, QRectF(0, height - own.height(), width, own.height()));
  pane->show();
  if (QScrollBar* bar = scrollView->verticalScrollBar()) bar->setValue(0);
  scrollView->ensureVisible(0, 0);
}

// Status change.

void VKMPreferences::actionChangeModuleStatus(QObject*) {
  const QString id = moduleViewSelectedBundleIdentifier_;
  if (id.isEmpty()) return;
  // A move keeps the module's choice for the combined item; the greyed box of
  // a module elsewhere does not stand for it.
  const bool choice = statusDisplay(id, getValueFromThePrefDico(vkmhost::kModuleStatus), defaultOffModules(),
                                    defaultOffModules2())
                          .menuBarChoice;
  storeModuleStatus(buttonModuleStatus_->currentData().toLongLong(), choice);
}

void VKMPreferences::actionShowInMenubarModule(QObject*) {
  if (moduleViewSelectedBundleIdentifier_.isEmpty()) return;
  storeModuleStatus(buttonModuleStatus_->currentData().toLongLong(), buttonShowInStatusbar_->state() != 0);
}

void VKMPreferences::storeModuleStatus(qint64 tag, bool menuBarChoice) {
  const QString id = moduleViewSelectedBundleIdentifier_;
  QVariantMap statuses = getValueFromThePrefDico(vkmhost::kModuleStatus).toMap();
  enableControlsForTag(tag);
  buttonShowInStatusbar_->setState(tag == Combined && menuBarChoice ? 1 : 0);
  statuses.insert(id, QVariantMap{{vkmhost::kModuleStatusEntry, tag}, {kShowInMenuBar, qint64(menuBarChoice)}});
  VKMUserDefaults::updateThePrefDicoWithObject(statuses, vkmhost::kModuleStatus);
  // The host moves the module between its tables before this returns.
  tv::NotificationCenter::defaultCenter().post(vkmhost::kModuleSettingsChanged);
  showModuleSettingsPane(id);
}

// Windows.

void VKMPreferences::openWindowPreferences() {
  tv::NotificationCenter::defaultCenter().post(vkmhost::kPreferenceWindowDidOpen);
  // The first opening is the window manager's to place; our move would
  // override its placement (and could not yet count its decorations).
  const bool placedBefore = window_->windowHandle() != nullptr;
  window_->show();
  if (placedBefore) keepOnItsScreen(window_.get());
  window_->raise();
  window_->activateWindow();
  contentView_->setFocus();
}

void VKMPreferences::showPreferences() {
  setTabPosition(0);
  openWindowPreferences();
}

void VKMPreferences::showAboutMenu() { showAbout(nullptr); }

void VKMPreferences::showAbout(QObject*) {
  // A new window each time; the panel moves into it.
  if (aboutWindow_) aboutWindowWillClose();
  auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  window->setWindowTitle(host::localized(QStringLiteral("About Tally Vane")));
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  QPalette white = window->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  window->setPalette(white);
  window->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  aboutView_->setParent(window);
  layout->addWidget(aboutView_.get());
  aboutView_->show();
  window->setFixedSize(aboutView_->size());
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
  }
  window->installEventFilter(this);
  aboutWindow_ = window;
  window->show();
  window->raise();
  window->activateWindow();
}

void VKMPreferences::aboutWindowWillClose() {
  QWidget* window = aboutWindow_;
  aboutWindow_ = nullptr;
  if (!window) return;
  window->removeEventFilter(this);
  aboutView_->hide();
  aboutView_->setParent(nullptr);
  window->hide();
  window->deleteLater();
}

void VKMPreferences::fitWindowToTab() {
  const QSize tab = contentView_->size();
  const QSize wanted(std::max(tab.width(), toolBar_->minimumSizeHint().width()), toolBar_->sizeHint().height() + tab.height());
  QSize size = wanted;
  if (QScreen* screen = window_->screen()) {
    // Framed by now (shown, exposed): its decoration is known.
    if (window_->isVisible() && window_->windowHandle() && window_->windowHandle()->isExposed()) {
      const QRect frame = window_->frameGeometry(), inner = window_->geometry();
      decoration_ = QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                             frame.bottom() - inner.bottom());
    }
    // Before the window manager has framed it: a title bar's height.
    const QMargins decoration =
        decoration_.value_or(QMargins(0, window_->style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0));
    const QSize room = screen->availableGeometry().size().shrunkBy(decoration);
    size = wanted.boundedTo(room);
    // A scroll bar takes its room beside the tab, or under it.
    const int bar = contentScroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, contentScroll_);
    if (size.height() < wanted.height()) size.setWidth(std::min(room.width(), size.width() + bar));
    if (size.width() < wanted.width()) size.setHeight(std::min(room.height(), size.height() + bar));
  }
  contentScroll_->setVerticalScrollBarPolicy(size.height() < wanted.height() ? Qt::ScrollBarAlwaysOn
                                                                            : Qt::ScrollBarAlwaysOff);
  contentScroll_->setHorizontalScrollBarPolicy(size.width() < wanted.width() ? Qt::ScrollBarAlwaysOn
                                                                          : Qt::ScrollBarAlwaysOff);
  // The content as fixed as the window: the toolbar keeps its own height.
  const QSize content(size.width(), size.height() - toolBar_->sizeHint().height());
  if (contentScroll_->minimumSize() != content || contentScroll_->maximumSize() != content)
    contentScroll_->setFixedSize(content);
  if (window_->minimumSize() != size || window_->maximumSize() != size) window_->setFixedSize(size);
}

bool VKMPreferences::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_.get() && (event->type() == QEvent::Move || event->type() == QEvent::WindowActivate) &&
      window_->isVisible()) {
    // The window manager framed it, or it came to another screen: it fits
    // that screen's usable area, frame and all.
    const QSize before = window_->size();
    fitWindowToTab();
    if (window_->size() != before) keepOnItsScreen(window_.get());
  }
  if (watched == aboutWindow_ && event->type() == QEvent::Close) aboutWindowWillClose();
  if (watched == toolBar_ && event->type() == QEvent::PaletteChange) setToolbarImages();
  if (watched == moduleOutlineView_ && event->type() == QEvent::PaletteChange) tintOutlineIcons();
  return QObject::eventFilter(watched, event);
}

// Accessibility.

QString VKMPreferences::localizedFormat(const QString& key, const QString& argument) const {
  QString format = host::localized(key);
  return format.contains(QLatin1String("%@")) ? format.replace(format.indexOf(QLatin1String("%@")), 2, argument) : format;
}

void VKMPreferences::applyDefaultAccessibilityLabels() {
  aboutIconView_->setAccessibleName(host::localized(QStringLiteral("AccessPrefTallyVaneIcon")));
  likeBtn_->setAccessibleName(host::localized(QStringLiteral("AccessPrefFacebookBtn")));
  twitterBtn_->setAccessibleName(host::localized(QStringLiteral("AccessPrefTwitterBtn")));
  moreappsBtn_->setAccessibleName(host::localized(QStringLiteral("AccessPrefMoreAppsBtn")));
  for (QTreeView* outline : {moduleOutlineView_, notificationOutlineView_})
    outline->setAccessibleName(host::localized(QStringLiteral("Modules list")));
}

void VKMPreferences::applyModuleAccessibilityLabels(const QString& displayName) {
  headerModuleSettings_->setAccessibleName(localizedFormat(QStringLiteral("AccessPrefGeneralSettings"), displayName));
  moduleScrollViewContainer_->setAccessibleName(
      localizedFormat(QStringLiteral("AccessPrefDetailedSettings"), displayName));
}

void VKMPreferences::applyNotificationAccessibilityLabels(const QString& displayName) {
  moduleScrollViewNotification_->setAccessibleName(
      localizedFormat(QStringLiteral("AccessPrefNotificationSettings"), displayName));
}

// Default-off lists.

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
