// The preferences window's interface: the window, its toolbar, the tab views
// and their controls, the placeholders and the about panel. What the controls
// do is in VKMPreferences.cpp and VKMPreferencesSettings.cpp.
#include "app/core/HostBundle.h"
#include "app/services/BVPrefBackupRestore.h"
#include "app/services/JNColorThemeButton.h"
#include "app/services/MHPreferenceContentView.h"
#include "app/services/VKMButtonMainBS.h"
#include "app/services/VKMPreferences.h"
#include "app/services/VKMPreferencesImages.h"
#include "app/services/YRAboutView.h"
#include "app/services/YRiCloudDriveObject.h"
#include "common/modules/VKMGlobalSettings.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/Button.h"
#include "platform/gui/PopUpButton.h"
#include "platform/gui/ShortcutRecorder.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The English text doubles as the translation key, so rewording a caption in this file also means
// changing its entry in the translations.
QString L(const char* key) { return host::localized(QString::fromUtf8(key)); }

std::unique_ptr<QWidget> makeTabView(int width, int height) {
  auto view = std::make_unique<QWidget>();
  view->setFixedSize(width, height);
  return view;
}

// The general and appearance tabs: captions on the right of column 0, controls beside them.
QGridLayout* makeFormGrid(QWidget* view) {
  // Constructed on the view, so it becomes the view's layout at once; addCaption depends on that
  // when it asks the grid for its parent widget.
  auto* grid = new QGridLayout(view);
  grid->setContentsMargins(40, 24, 40, 24);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);
  return grid;
}

void addCaption(QGridLayout* grid, int row, const char* text) {
  auto* label = new QLabel(L(text), grid->parentWidget());
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(label, row, 0);
}

QSlider* makeSlider(int minimum, int maximum, int value, QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  // The range has to come before the value: a new QSlider ends at 99, so a start value of 100, as
  // the spacing slider has, would otherwise be cut to 99. The callers connect their slots later,
  // so setting the value here stores nothing.
  slider->setRange(minimum, maximum);
  slider->setValue(value);
  // The action runs when the user lets go (or steps with the keys), not at
  // every pixel of a drag; the label follows the drag.
  slider->setTracking(false);
  slider->setMinimumWidth(220);
  return slider;
}

// The range's fallback is the position shown until loadPreferences finds a stored value.
QSlider* makeSlider(const vkm::SliderRange& range, QWidget* parent) {
  return makeSlider(range.minimum, range.maximum, range.fallback, parent);
}

QLabel* makeValueLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  // The minimum width keeps the column steady while the text changes length, for instance from
  // "5%" to "100%".
  label->setMinimumWidth(44);
  return label;
}

tv::Button* makeCheckbox(const char* title, bool on, QWidget* parent) {
  auto* box = new tv::Button(L(title), tv::Button::Type::Switch, parent);
  box->setState(on ? 1 : 0);
  return box;
}

QTreeView* makeOutline(QStandardItemModel* model, QWidget* parent) {
  auto* outline = new QTreeView(parent);
  // The view does not own the model. The module and notification tabs pass the same one, yet each
  // tree gets its own selection model, so selecting in one does not select in the other.
  outline->setModel(model);
  outline->setHeaderHidden(true);
  outline->setRootIsDecorated(false);  // no disclosure triangle
  // This stops the user from folding groups; code can still expand and collapse them.
  outline->setItemsExpandable(false);
  outline->setIndentation(8);
  outline->setIconSize(QSize(18, 18));
  outline->setSelectionMode(QAbstractItemView::SingleSelection);
  outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
  outline->setFixedWidth(200);
  outline->setAccessibleName(L("Modules list"));
  return outline;
}

// A placeholder's line: dimmed, yet readable on the pane in any theme. The
// colour is taken from the palette in force at each painting, so a theme
// switched after the window was built is followed (a colour copied into
// the label's palette at build time stayed a light theme's on a dark pane).
class PlaceholderLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  // QLabel's own painting is not called, so only plain text appears here; rich text or a picture
  // set on the label would not be drawn as such.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(tv::Appearance::secondaryText(palette(), isEnabled() ? QPalette::Active : QPalette::Disabled));
    painter.setFont(font());
    // Alignment and word wrap are separate properties of the label but one set of flags for the
    // painter, so they are joined here to honour both.
    painter.drawText(contentsRect(), int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0), text());
  }
};

// A placeholder: one centred line of text.
std::unique_ptr<QWidget> makePlaceholder(QLabel** text) {
  // The caller owns the returned view. The label handed out through the pointer is the view's
  // child and dies with it.
  auto view = std::make_unique<QWidget>();
  view->resize(400, 200);
  auto* layout = new QVBoxLayout(view.get());
  *text = new PlaceholderLabel(view.get());
  (*text)->setAlignment(Qt::AlignCenter);
  (*text)->setWordWrap(true);
  layout->addWidget(*text);
  return view;
}

QScrollArea* makeScrollView(QWidget** document, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  // The document keeps the size it is given, so whoever fills it has to resize it as well. With
  // the horizontal bar off, anything wider than the viewport can't be reached by a scroll bar.
  scroll->setWidgetResizable(false);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  *document = new QWidget;
  // The scroll area now owns the document; the pointer handed to the caller is only for filling
  // it.
  scroll->setWidget(*document);
  return scroll;
}

}  // namespace

// The content view and the panes must not be confused: the scroll area is the window's fixed
// central widget, while each tab view is built on its own and kept in a member. The hidden
// controls at the end need the general and modules views as parents, so they come after the
// builders.
void VKMPreferences::buildWindow() {
  window_ = std::make_unique<QMainWindow>();
  window_->setObjectName(QStringLiteral("preferencesWindow"));
  contentView_ = new MHPreferenceContentView;
  contentScroll_ = new QScrollArea;
  contentScroll_->setObjectName(QStringLiteral("preferencesContent"));
  contentScroll_->setFrameShape(QFrame::NoFrame);
  contentScroll_->setWidgetResizable(false);
  // Passes ownership of the content view to the scroll area, which makes contentView_ a borrowed
  // pointer from here on.
  contentScroll_->setWidget(contentView_);
  window_->setCentralWidget(contentScroll_);
  // Its decoration known, the window fits its screen again.
  window_->installEventFilter(this);

  toolBar_ = new QToolBar(window_.get());
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolBar_->setIconSize(QSize(24, 24));
  // Together with the context menu turned off below, this takes away the usual ways to hide the
  // toolbar, without which the user could no longer change tabs.
  toolBar_->toggleViewAction()->setVisible(false);
  window_->setContextMenuPolicy(Qt::NoContextMenu);
  window_->addToolBar(Qt::TopToolBarArea, toolBar_);
  toolbarGroup_ = new QActionGroup(toolBar_);
  // At most one tab can be checked at a time; checking another one clears the first.
  toolbarGroup_->setExclusive(true);
  // Room of a fixed width before the tabs (placeTabs), all the rest after
  // them: a tab switch that changes the window's width moves no tab.
  tabsInset_ = new QWidget(toolBar_);
  tabsInset_->setFixedWidth(0);
  // Adding a widget also adds an action for it, so the inset is entry 0 of the toolbar's actions
  // and the tabs start at 1. setToolbarImages counts on this.
  toolBar_->addWidget(tabsInset_);
  struct Item {
    qint64 tag;
    const char* identifier;
    const char* label;
  };
  // Tags are not positions: Utilities is the fifth tab but has tag 7, and Backup is the sixth with
  // tag 8. Code that looks for a tab has to compare the tag property or the object name. The order
  // of this list has to match the picture names in setToolbarImages.
  for (const Item& item : {Item{0, "General", "General"}, Item{1, "Appearance", "Appearance"},
                           Item{2, "Modules", "Modules"}, Item{3, "Notification", "Notification"},
                           Item{7, "Utilities", "Utilities"}, Item{8, "Backup", "Backup"}}) {
    QAction* action = toolBar_->addAction(QString::fromLatin1(item.label));
    action->setObjectName(QString::fromLatin1(item.identifier));
    action->setProperty("tag", item.tag);
    action->setCheckable(true);
    toolbarGroup_->addAction(action);
    // triggered comes from a user's choice and not from setChecked, so code can mark a tab as
    // current without running the handler.
    connect(action, &QAction::triggered, this, [this, action] { actionButtonToolBarPressed(action); });
  }
  auto* rest = new QWidget(toolBar_);
  // The expanding policy makes this empty widget absorb the spare width, which keeps the tabs at
  // the left.
  rest->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  toolBar_->addWidget(rest);

  buildGeneralView();
  buildAppearanceView();
  buildModulesView();
  buildNotificationView();
  // The Utilities tab is the shortcut table (shortcutsUtilities_).
  backupRestoreView_ = std::make_unique<BVPrefBackupRestore>(new YRiCloudDriveObject);
  buildAboutView();

  // Controls other objects of the main nib reach; no pane shows them.
  btnAutomaticallyCheck_ = new QCheckBox(generalView_.get());
  // Without this the box would appear in the pane's top left corner as soon as the pane is shown,
  // since it is a child that belongs to no layout.
  btnAutomaticallyCheck_->hide();
  buttonmoreplugin_ = new QPushButton(modulesView_.get());
  buttonmoreplugin_->hide();
}

void VKMPreferences::buildGeneralView() {
  generalView_ = makeTabView(560, 370);
  QWidget* v = generalView_.get();
  QGridLayout* grid = makeFormGrid(v);
  int row = 0;
  // The lambda captures row by reference, so a caption lands in the row being filled. The last
  // control of each row advances it with row++: the slider goes in row 0, its label also in row 0,
  // and the next caption in row 1.
  const auto caption = [&](const char* text) { addCaption(grid, row, text); };

  caption("Update interval:");
  intervalUpdate_ = makeSlider(vkm::kIntervalRange, v);
  intervalUpdateLabel_ = makeValueLabel(v);
  intervalUpdateLabel_->setText(intervalText(intervalUpdate_->value()));
  grid->addWidget(intervalUpdate_, row, 1);
  grid->addWidget(intervalUpdateLabel_, row++, 2);

  caption("Window mode:");
  buttonDetachWindow_ = new tv::PopUpButton(v);
  // The position of an entry is the value that gets stored, and updateApplicationTypeDependencies
  // tests for 1 and 2. Reordering the titles would change the meaning of settings already saved; a
  // new mode belongs at the end.
  buttonDetachWindow_->addItemsWithTitles({L("Drop-down panel"), L("Detached window"), L("Application window")});
  grid->addWidget(buttonDetachWindow_, row++, 1, 1, 2, Qt::AlignLeft);

  caption("Menu-bar highlight:");
  buttonMenubarHighlightType_ = new tv::PopUpButton(v);
  // Here too the position is what gets stored: 0 for off, 1 for the highlight while a panel is
  // open.
  buttonMenubarHighlightType_->addItemsWithTitles({L("Off"), L("While a panel is open")});
  grid->addWidget(buttonMenubarHighlightType_, row++, 1, 1, 2, Qt::AlignLeft);

  caption("Windows:");
  buttonVisibleInAllSpace_ = makeCheckbox("Show on all workspaces", false, v);
  grid->addWidget(buttonVisibleInAllSpace_, row++, 1, 1, 2);
  // This row has no caption of its own, so it reads as part of the "Windows:" group above.
  keepIconsVisible_ = makeCheckbox("Keep the menu-bar items in application mode", false, v);
  grid->addWidget(keepIconsVisible_, row++, 1, 1, 2);

  caption("Start-up:");
  openAtLogin_ = makeCheckbox("Open Tally Vane at login", false, v);
  grid->addWidget(openAtLogin_, row++, 1, 1, 2);
  showWindowAtLogin_ = makeCheckbox("Open the module windows at launch", false, v);
  grid->addWidget(showWindowAtLogin_, row++, 1, 1, 2);

  caption("Combined window shortcut:");
  theGlobalKeyRecorderCombined_ = new tv::ShortcutRecorder(v);
  theGlobalKeyRecorderCombined_->setObjectName(QStringLiteral("theGlobalKeyRecorderCombined"));
  grid->addWidget(theGlobalKeyRecorderCombined_, row++, 1, 1, 2, Qt::AlignLeft);
  // By now row is one past the last control. The stretch there takes up the spare height, so the
  // rows above stay together at the top.
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(1, 1);

  connect(intervalUpdate_, &QSlider::valueChanged, this, [this] { actionSlideInterval(intervalUpdate_); });
  // With tracking off, valueChanged stays silent during a drag. sliderMoved fills that gap for the
  // label alone and stores nothing until the slider is released.
  connect(intervalUpdate_, &QSlider::sliderMoved, this, [this](int value) {
    intervalUpdateLabel_->setText(intervalText(value));
  });
  // activated reports the user's choices only, including the current entry picked again, which the
  // action filters out. Setting the index from code does not raise it.
  connect(buttonDetachWindow_, &QComboBox::activated, this, [this] { actionButtonApplicationTypeMode(buttonDetachWindow_); });
  connect(buttonMenubarHighlightType_, &QComboBox::activated, this,
          [this] { actionButtonMenubarItemBackgroundHighlightType(buttonMenubarHighlightType_); });
  // clicked is used, not toggled, so a box set from code does not run its action. When the slot
  // runs, the box already has its new state, which the action then reads.
  connect(buttonVisibleInAllSpace_, &QAbstractButton::clicked, this, [this] { actionVisibleInAllSpace(buttonVisibleInAllSpace_); });
  connect(keepIconsVisible_, &QAbstractButton::clicked, this, [this] { actionKeepIconsVisibleInDockMode(keepIconsVisible_); });
  connect(openAtLogin_, &QAbstractButton::clicked, this, [this] { actionOpenAtLogin(openAtLogin_); });
  connect(showWindowAtLogin_, &QAbstractButton::clicked, this, [this] { actionShowWindowAtLogin(showWindowAtLogin_); });
}

void VKMPreferences::buildAppearanceView() {
  appearanceView_ = makeTabView(560, 330);
  QWidget* v = appearanceView_.get();
  QGridLayout* grid = makeFormGrid(v);
  int row = 0;
  const auto caption = [&](const char* text) { addCaption(grid, row, text); };

  caption("Window colour:");
  auto* swatches = new QHBoxLayout;
  swatches->setSpacing(2);
  for (int i = 0; i < 5; ++i) {
    auto* swatch = new JNColorThemeButton(v);
    // The identifier, the position in colors_ and the stored colour number are one and the same
    // value. selectColorView and the translucency rule both rest on that.
    swatch->setIdentifier(QString::number(i));
    swatch->awakeFromNib();
    swatch->setFixedSize(40, 32);
    colors_[i] = swatch;
    swatches->addWidget(swatch);
    connect(swatch, &QAbstractButton::clicked, this, [this, swatch] {
      // The preferences decide which swatch shows as selected.
      swatch->setChecked(!swatch->isChecked());
      // The swatch clicked need not be the one that ends up selected: with translucency on, a
      // click on swatch 3 selects swatch 0, and while the colour follows the menu bar nothing
      // changes. That is why the click's own toggle was undone first.
      actionSelectColorFromImageView(swatch);
    });
  }
  colors_[0]->setState(1);  // the colour used while none is stored
  swatches->addStretch(1);
  grid->addLayout(swatches, row++, 1, 1, 2);

  // The state given here is the default for translucency: with nothing stored, loadPreferences
  // reads it back from the box and writes it.
  windowTransparency_ = makeCheckbox("Translucent windows", true, v);
  grid->addWidget(windowTransparency_, row++, 1, 1, 2);
  windowColorAsMenubar_ = new VKMButtonMainBS(v);
  windowColorAsMenubar_->awakeFromNib();
  grid->addWidget(windowColorAsMenubar_, row++, 1, 1, 2);

  caption("Window opacity:");
  windowOpacity_ = makeSlider(vkm::kOpacityRange, v);
  // The label stays empty here, as does the one for the spacing; loadPreferences puts the first
  // text in both.
  windowOpacityLabel_ = makeValueLabel(v);
  grid->addWidget(windowOpacity_, row, 1);
  grid->addWidget(windowOpacityLabel_, row++, 2);

  caption("Spacing in the combined item:");
  // The range is written out here instead of coming from a shared one, and 100 is the position
  // shown while nothing is stored.
  combinedItemsSpacing_ = makeSlider(0, 100, 100, v);
  combinedItemsSpacingLabel_ = makeValueLabel(v);
  grid->addWidget(combinedItemsSpacing_, row, 1);
  grid->addWidget(combinedItemsSpacingLabel_, row++, 2);
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(1, 1);

  connect(windowTransparency_, &QAbstractButton::clicked, this, [this] { actionWindowTransparency(windowTransparency_); });
  connect(windowColorAsMenubar_, &QAbstractButton::clicked, this,
          [this] { actionWindowColorAsMenuBar(windowColorAsMenubar_); });
  // The same split as for the interval: the value is stored at the end of a drag, while the label
  // follows along during it.
  connect(windowOpacity_, &QSlider::valueChanged, this, [this] { actionSlideOpacity(windowOpacity_); });
  connect(windowOpacity_, &QSlider::sliderMoved, this,
          [this](int value) { windowOpacityLabel_->setText(percentText(value)); });
  connect(combinedItemsSpacing_, &QSlider::valueChanged, this,
          [this] { actionSlideCombinedItemSpacing(combinedItemsSpacing_); });
  connect(combinedItemsSpacing_, &QSlider::sliderMoved, this,
          [this](int value) { combinedItemsSpacingLabel_->setText(percentText(value)); });
}

void VKMPreferences::buildModulesView() {
  modulesView_ = makeTabView(760, 480);
  QWidget* v = modulesView_.get();
  // outlineModel_ has to exist before this tab is built. The tree keeps only a pointer to it and
  // asks it for its rows.
  moduleOutlineView_ = makeOutline(outlineModel_, v);

  headerModuleSettings_ = new QWidget(v);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(0, 0, 0, 0);
  header->addWidget(new QLabel(L("Show as:"), headerModuleSettings_));
  buttonModuleStatus_ = new tv::PopUpButton(headerModuleSettings_);
  // Each entry carries its status as a tag, so the order shown here can change without touching
  // the meaning, unlike in the window mode pop-up, where the position counts.
  for (const auto& [tag, title] : {std::pair{qint64(Combined), "Combined"}, std::pair{qint64(OwnStatusItem), "Own menu-bar item"},
                                   std::pair{qint64(Off), "Off"}})
    buttonModuleStatus_->addItem(L(title), tag);
  header->addWidget(buttonModuleStatus_);
  header->addSpacing(16);
  buttonShowInStatusbar_ = makeCheckbox("Show in the combined item", true, headerModuleSettings_);
  header->addWidget(buttonShowInStatusbar_);
  header->addStretch(1);
  // The module's window shortcut, on a second line.
  auto* shortcutLine = new QHBoxLayout;
  shortcutLine->setContentsMargins(0, 0, 0, 0);
  moduleShortcutLabel_ = new QLabel(L("Window shortcut:"), headerModuleSettings_);
  theGlobalKeyRecorderForModules_ = new tv::ShortcutRecorder(headerModuleSettings_);
  theGlobalKeyRecorderForModules_->setObjectName(QStringLiteral("theGlobalKeyRecorderForModules"));
  // Starts disabled, since no module has been chosen while the tab is being built and a shortcut
  // would belong to none.
  theGlobalKeyRecorderForModules_->setEnabled(false);
  shortcutLine->addWidget(moduleShortcutLabel_);
  shortcutLine->addWidget(theGlobalKeyRecorderForModules_);
  shortcutLine->addStretch(1);
  // This is the layout installed on the header widget. The two line layouts were made without a
  // parent and are adopted by it when added.
  auto* headerLines = new QVBoxLayout(headerModuleSettings_);
  headerLines->setContentsMargins(0, 0, 0, 0);
  headerLines->setSpacing(8);
  headerLines->addLayout(header);
  headerLines->addLayout(shortcutLine);

  auto* helperText = new QLabel(L("The temperature and fan modules need the Tally Vane Helper, which reads the "
                                  "sensors. Install it, then start it, to see their settings."),
                                v);
  helperText->setWordWrap(true);
  helperMissingNew2021_ = helperText;
  // A hidden widget takes no room in the layout, so the settings below move up until the notice is
  // shown.
  helperMissingNew2021_->hide();

  moduleScrollViewContainer_ = makeScrollView(&moduleViewContainer_, v);
  // The placeholder is not put into this tab's layout. Its member owns it, so it survives while
  // other module settings are on display.
  emptyModuleSettings_ = makePlaceholder(&textNoModulePrefs_);

  auto* layout = new QHBoxLayout(v);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(16);
  layout->addWidget(moduleOutlineView_);
  auto* right = new QVBoxLayout;
  right->setSpacing(10);
  right->addWidget(headerModuleSettings_);
  right->addWidget(helperMissingNew2021_);
  // The stretch gives the scroll area all the spare height, and the header and the notice keep
  // their own.
  right->addWidget(moduleScrollViewContainer_, 1);
  layout->addLayout(right, 1);

  connect(buttonModuleStatus_, &QComboBox::activated, this, [this] { actionChangeModuleStatus(buttonModuleStatus_); });
  connect(buttonShowInStatusbar_, &QAbstractButton::clicked, this,
          [this] { actionShowInMenubarModule(buttonShowInStatusbar_); });
  // The selection model exists only once the tree has its model, which makeOutline sets. Giving
  // the tree another model later would replace the selection model, and this connection would stay
  // with the old one.
  connect(moduleOutlineView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { outlineViewSelectionDidChange(moduleOutlineView_); });
}

void VKMPreferences::buildNotificationView() {
  notificationView_ = makeTabView(760, 480);
  QWidget* v = notificationView_.get();
  // Shows the same rows as the modules tab, because both trees share outlineModel_; a change to
  // the model appears in both at once.
  notificationOutlineView_ = makeOutline(outlineModel_, v);
  moduleScrollViewNotification_ = makeScrollView(&moduleNotificationViewContainer_, v);
  emptyModuleNotifications_ = makePlaceholder(&textNoModuleNotifs_);
  auto* layout = new QHBoxLayout(v);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(16);
  layout->addWidget(notificationOutlineView_);
  layout->addWidget(moduleScrollViewNotification_, 1);
  // Both trees report to the same handler, and the argument tells it which tab the selection
  // belongs to.
  connect(notificationOutlineView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { outlineViewSelectionDidChange(notificationOutlineView_); });
}

void VKMPreferences::buildAboutView() {
  auto* about = new YRAboutView;
  // aboutView_ owns the view from here. The icon and the three buttons fetched below are borrowed
  // from it and must not be used after the view is replaced.
  aboutView_.reset(about);
  aboutIconView_ = about->icon();
  // The buttons are found by tag, so the numbers 200 to 202 have to agree with those that
  // YRAboutView gives them.
  likeBtn_ = about->buttonForTag(200);
  twitterBtn_ = about->buttonForTag(201);
  moreappsBtn_ = about->buttonForTag(202);
  about->awakeFromNib();
}

// The ink is read from the palette at the time of the call and painted into the pictures, so a
// later change of theme shows in the icons only when this runs again.
void VKMPreferences::setToolbarImages() {
  static const char* const names[] = {"picto_prefs_general_bs", "picto_prefs_appearance_bs", "picto_prefs_modules_bs",
                                      "picto_prefs_notifications_bs", "picto_prefs_utilities_bs", "picto_prefs_cloud_bs"};
  // Template pictures take the toolbar's text colour.
  const QColor ink = toolBar_->palette().color(QPalette::ButtonText);
  const QList<QAction*> items = toolBar_->actions();
  // Entry 0 is the inset and the last one the expanding filler, so tabs 1 to 6 take names 0 to 5;
  // Utilities, at entry 5, gets names[4]. The size test guards against a toolbar with fewer
  // entries.
  for (int i = 1; i <= 6 && i < items.size(); ++i) {
    const QImage picture = VKMPreferencesImages::imageNamed(QString::fromLatin1(names[i - 1])).bitmap(2.0);
    QImage tinted = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&tinted);
    // SourceIn keeps the picture's alpha and replaces its colour, so the black shape turns into
    // the ink colour with its smooth edges intact. That needs a format with an alpha channel,
    // hence the conversion above.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(tinted.rect(), ink);
    p.end();
    // Tells Qt that two pixels make one point, so a bitmap 48 pixels wide counts as 24 points and
    // stays sharp on a dense screen.
    tinted.setDevicePixelRatio(2.0);
    items[i]->setIcon(QIcon(QPixmap::fromImage(tinted)));
  }
}
