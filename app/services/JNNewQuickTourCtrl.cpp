/*
 * Builds the welcome window in code, routes its buttons and reports its closing to the delegate.
 * Each button carries an action name that a click sends back to this object, which then closes the
 * window, asks the delegate or opens an address through VKMMainController. The window's Close
 * event passes a filter on the application, which reports it once and is then removed. The palette
 * is worked out anew at each change of appearance.
 */
#include "app/services/JNNewQuickTourCtrl.h"

#include "app/core/HostBundle.h"
#include "app/core/VKMMainController.h"
#include "app/services/VKMPreferencesImages.h"
#include "platform/core/Perform.h"
#include "platform/gui/Appearance.h"
#include "platform/status/StatusBar.h"
#include "platform/status/StatusPresenter.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
QString L(const QString& key) { return host::localized(key); }
}  // namespace

// The window is made in the initializer list because buildWindow() and applyAppearance() use
// window_ at once.
JNNewQuickTourCtrl::JNNewQuickTourCtrl() : window_(std::make_unique<JNWindowWelcome>()) {
  buildWindow();
  // Every window's closing comes by; only our own counts.
  qApp->installEventFilter(this);
  // True only while the filter is installed, so windowWillClose() and the destructor remove it
  // once between them.
  observing_ = true;
}

JNNewQuickTourCtrl::~JNNewQuickTourCtrl() {
  if (observing_) qApp->removeEventFilter(this);
}

void JNNewQuickTourCtrl::buildWindow() {
  JNWindowWelcome* w = window_.get();
  w->setWindowTitle(L(QStringLiteral("Welcome to Tally Vane")));
  w->setObjectName(QStringLiteral("JNNewQuickTourCtrl"));
  w->setAutoFillBackground(true);
  applyAppearance();
  // A live switch of the desktop's appearance turns the whole window over.
  connect(&tv::Appearance::instance(), &tv::Appearance::changed, this, [this] { applyAppearance(); });

  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(40, 32, 40, 28);
  layout->setSpacing(14);
  auto* top = new QHBoxLayout;
  top->setSpacing(24);
  auto* icon = new QLabel(w);
  const double scale = w->devicePixelRatioF();
  // The factor follows the screen: 0.375 at a pixel ratio of 1, 0.75 at 2. Setting the same ratio
  // on the image makes the extra pixels sharpen the icon instead of enlarging it.
  QImage image = VKMPreferencesImages::imageNamed(QStringLiteral("AppIcon")).bitmap(scale * 96.0 / 256.0);
  image.setDevicePixelRatio(scale);
  icon->setPixmap(QPixmap::fromImage(image));
  icon->setFixedSize(96, 96);
  top->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  auto* title = new QLabel(L(QStringLiteral("Welcome to Tally Vane")), w);
  QFont font = title->font();
  font.setPointSizeF(font.pointSizeF() * 1.6);
  font.setBold(true);
  title->setFont(font);
  texts->addWidget(title);
  // Trays differ in what a click does: say what this one does, and again
  // once the status bar knows where its items go (a start's first moment).
  auto* body = new QLabel(w);
  const auto sayWhatAClickDoes = [body] {
    tv::StatusPresenter* presenter = tv::StatusBar::systemStatusBar()->presenter();
    // With no presenter yet, the text describes a click that opens the panel.
    const bool clickOpensMenu = presenter && presenter->clickOpensMenu();
    body->setText(
        clickOpensMenu
            ? L(QStringLiteral("Tally Vane shows how your computer is doing in the system tray: processor, memory, "
                               "network, disks, temperatures, battery and Bluetooth devices. Click an item for its "
                               "menu: its first entry opens the item's panel with graphs and lists (a double click "
                               "opens it at once), and Preferences there choose which modules are shown and how."))
            : L(QStringLiteral("Tally Vane shows how your computer is doing in the system tray: processor, memory, "
                               "network, disks, temperatures, battery and Bluetooth devices. Click an item to open its "
                               "panel with graphs and lists. Right-click it for the menu, where Preferences choose "
                               "which modules are shown and how.")));
  };
  sayWhatAClickDoes();
  // The label is the connection's context, so the connection ends with it and the lambda never
  // touches a deleted label.
  connect(tv::StatusBar::systemStatusBar(), &tv::StatusBar::presenterChanged, body, sayWhatAClickDoes);
  body->setObjectName(QStringLiteral("welcomeText"));
  body->setWordWrap(true);
  texts->addWidget(body);
  texts->addStretch(1);
  top->addLayout(texts, 1);
  layout->addLayout(top, 1);

  // The click handler keeps `action` as a bare pointer, so it must outlive the button; the string
  // literals passed below do. The property holds its own copy, by which buttonForAction() finds
  // the button.
  const auto button = [this, w](const QString& title, const char* action) {
    auto* b = new QPushButton(L(title), w);
    b->setProperty("action", QByteArray(action));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, b, action] { tv::perform(this, action, {QVariant::fromValue<QObject*>(b)}); });
    return b;
  };
  auto* links = new QHBoxLayout;
  links->setSpacing(10);
  links->addWidget(button(QStringLiteral("What's New"), "actionReleaseNotes:"));
  links->addWidget(button(QStringLiteral("Watch the Introduction"), "actionOpenVideoPanel:"));
  links->addWidget(button(QStringLiteral("Contact Support"), "actionCustomerSupport:"));
  links->addWidget(button(QStringLiteral("Facebook"), "actionFacebook:"));
  links->addWidget(button(QStringLiteral("Twitter"), "actionTwitter:"));
  links->addStretch(1);
  layout->addLayout(links);
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch(1);
  QPushButton* close = button(QStringLiteral("Get Started"), "actionCloseWindow:");
  close->setDefault(true);
  closeRow->addWidget(close);
  layout->addLayout(closeRow);

  // A link without an address has no button.
  for (const char* action : {"actionOpenVideoPanel:", "actionCustomerSupport:", "actionFacebook:", "actionTwitter:"})
    if (VKMMainController::addressForAction(action).isEmpty()) buttonForAction(action)->hide();

  w->resize(640, 340);
  // Centred in the area panels leave free: for 1920 x 1040 at the origin the centre is (959, 519),
  // less (320, 170) gives (639, 349). Without a primary screen the position is left alone.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
  }
}

void JNNewQuickTourCtrl::applyAppearance() {
  // One palette for the window and everything in it: a window colour of its
  // own over the application's buttons would leave it half light, half dark.
  const bool dark = tv::Appearance::instance().isDark();
  // Starting from the application's palette, not the window's own, keeps the white of an earlier
  // light pass out of a later dark one.
  QPalette palette = QApplication::palette();
  // The palette is swapped only when its window colour disagrees with the desktop; otherwise the
  // application's own colours stay.
  if (tv::Appearance::isDarkColor(palette.color(QPalette::Window)) != dark)
    palette = dark ? tv::Appearance::darkPalette(palette) : tv::Appearance::lightPalette(palette);
  if (!dark) {
    // Light, the tour is white.
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, QColor(40, 44, 52));
  }
  window_->setPalette(palette);
}

// The match is exact, colon included: "actionFacebook" finds nothing. Hidden buttons are found
// too.
QPushButton* JNNewQuickTourCtrl::buttonForAction(const QByteArray& action) const {
  for (QPushButton* b : window_->findChildren<QPushButton*>())
    if (b->property("action").toByteArray() == action) return b;
  return nullptr;
}

void JNNewQuickTourCtrl::actionReleaseNotes(QObject* sender) {
  tv::perform(delegate_, "actionReleaseNotes:", {QVariant::fromValue(sender)});
}

// Closing goes through the window, so the delegate hears of it from the event filter, as with the
// title bar's button.
void JNNewQuickTourCtrl::actionCloseWindow(QObject*) { window_->close(); }

// The name passed here must be the one buildWindow() checks for an address, or the button's
// visibility and its target part ways.
void JNNewQuickTourCtrl::actionOpenVideoPanel(QObject*) { VKMMainController::openAddress("actionOpenVideoPanel:"); }
void JNNewQuickTourCtrl::actionCustomerSupport(QObject*) { VKMMainController::openAddress("actionCustomerSupport:"); }
void JNNewQuickTourCtrl::actionFacebook(QObject*) { VKMMainController::openAddress("actionFacebook:"); }
void JNNewQuickTourCtrl::actionTwitter(QObject*) { VKMMainController::openAddress("actionTwitter:"); }

bool JNNewQuickTourCtrl::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees the events of all objects in the application's main thread, so the type is
  // tested before the cast, and child widgets are left out.
  if (event->type() == QEvent::Close && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
    windowWillClose(watched);
  // The event is not consumed, so the window still handles its own close.
  return QObject::eventFilter(watched, event);
}

void JNNewQuickTourCtrl::windowWillClose(QObject* window) {
  if (window != window_.get() || !observing_) return;
  // The filter goes before the delegate is told, so a further Close event cannot report the
  // closing twice.
  qApp->removeEventFilter(this);
  observing_ = false;
  // The delegate lets the tour go later (deleteLater): the close is still running.
  tv::perform(delegate_, "clearWelcomeScreen");
}
