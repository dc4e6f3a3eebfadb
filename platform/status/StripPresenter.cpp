#include "platform/status/StripPresenter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include "platform/gui/Appearance.h"
#include "platform/gui/WindowHints.h"

namespace tv {

StripWindow::StripWindow(StripPresenter* presenter)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      presenter_(presenter) {
  // A dock window: the window manager keeps it above others, off the taskbar
  // and undecorated. Qt's Tool type would add the utility type before it.
  setAttribute(Qt::WA_X11NetWmWindowTypeDock);
  setAttribute(Qt::WA_X11DoNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_QuitOnClose, false);
  // Qt shows tool tips only in the active window, and the strip is never active.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  setWindowTitle(QGuiApplication::applicationDisplayName());
  // The type must be on the X11 window before it is mapped: window managers
  // read it once, when they take the window on.
  create();
  WindowHints::markAsDock(this);
  connect(&Appearance::instance(), &Appearance::changed, this, [this] { update(); });
}

bool StripWindow::event(QEvent* event) {
  // Before each mapping: no taskbar or pager lists the strip.
  if (event->type() == QEvent::Show) WindowHints::setSkipTaskbar(this, true);
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    StatusItem* item = presenter_->itemAt(help->pos());
    const QString tip =
        item ? item->toolTipAt(QPointF(help->pos() - presenter_->itemRect(item).topLeft())) : QString();
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), tip, this, presenter_->itemRect(item));
    return true;
  }
  return QWidget::event(event);
}

void StripWindow::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.fillRect(event->rect(), StripPresenter::backgroundColor(Appearance::instance().isDark()));
  const qreal ratio = devicePixelRatioF();
  for (const auto& [item, rect] : std::as_const(presenter_->placed_)) {
    if (!rect.intersects(event->rect())) continue;
    const QImage image = item->image(ratio);
    if (!image.isNull()) p.drawImage(rect.topLeft(), image);
  }
}

void StripWindow::mousePressEvent(QMouseEvent* event) {
  StatusItem* item = presenter_->itemAt(event->position().toPoint());
  if (!item) return QWidget::mousePressEvent(event);
  const QRect frame = presenter_->itemFrame(item);
  const QPointF inItem = event->position() - QPointF(presenter_->itemRect(item).topLeft());
  if (event->button() == Qt::LeftButton && item->mousePress(inItem, event->button(), event->modifiers())) {
    tracking_ = item;
    event->accept();
    return;
  }
  // The panel opens under the item: below its centre, or from its left edge for the menu.
  if (event->button() == Qt::LeftButton)
    item->click(QPoint(frame.center().x(), frame.bottom() + 1), frame);
  else if (event->button() == Qt::RightButton)
    item->requestMenu(QPoint(frame.left(), frame.bottom() + 1));
  event->accept();
}

void StripWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!tracking_) return QWidget::mouseMoveEvent(event);
  tracking_->mouseMove(event->position() - QPointF(presenter_->itemRect(tracking_).topLeft()), event->buttons(),
                       event->modifiers());
  event->accept();
}

void StripWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (!tracking_) return QWidget::mouseReleaseEvent(event);
  QPointer<StatusItem> item = tracking_;
  tracking_ = nullptr;
  item->mouseRelease(event->position() - QPointF(presenter_->itemRect(item).topLeft()), event->button(),
                     event->modifiers());
  event->accept();
}

StripPresenter::StripPresenter(QObject* parent) : StatusPresenter(parent), window_(new StripWindow(this)) {
  // A panel that starts (or moves) after us changes the usable area: follow it.
  auto follow = [this](QScreen* screen) {
    if (!screen) return;
    connect(screen, &QScreen::geometryChanged, this, &StripPresenter::place, Qt::UniqueConnection);
    connect(screen, &QScreen::availableGeometryChanged, this, &StripPresenter::place, Qt::UniqueConnection);
  };
  connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this, follow](QScreen* screen) {
    follow(screen);
    place();
  });
  follow(QGuiApplication::primaryScreen());
  // The items are drawn for the strip's background, so what they draw keeps
  // its contrast on it as on a tray's panel.
  auto tell = [this] { tellBarLook(Appearance::BarLook::Desktop, backgroundColor(Appearance::instance().isDark())); };
  connect(&Appearance::instance(), &Appearance::changed, this, tell);
  tell();
}

QColor StripPresenter::backgroundColor(bool dark) {
  // A menu bar's colours: items draw light glyphs in the dark appearance.
  return dark ? QColor(0x26, 0x26, 0x28) : QColor(0xec, 0xec, 0xec);
}

QPoint StripPresenter::placeIn(const QRect& available, const QSize& size) {
  return QPoint(available.x() + available.width() - size.width(), available.y());
}

StripPresenter::~StripPresenter() {
  // Once the application is being torn down, widgets can no longer be deleted.
  if (!QCoreApplication::closingDown()) delete window_;
}

void StripPresenter::itemAdded(StatusItem* item) {
  connect(item, &StatusItem::imageChanged, this, &StripPresenter::repaintItem);
  connect(item, &StatusItem::lengthChanged, this, &StripPresenter::layout);
  connect(item, &StatusItem::visibleChanged, this, &StripPresenter::layout);
  // Render first: a variable-length item knows its width once drawn.
  item->image(window_ ? window_->devicePixelRatioF() : 1.0);
  layout();
}

void StripPresenter::itemRemoved(StatusItem* item) {
  for (qsizetype i = 0; i < placed_.size(); ++i)
    if (placed_[i].first == item) placed_.removeAt(i--);
  layout();
}

void StripPresenter::layout() {
  // Newest on the left: lay out from the right end, oldest first.
  const QList<StatusItem*> all = items();
  QList<StatusItem*> shown;
  for (StatusItem* item : all)
    if (item->isVisible()) shown.prepend(item);
  placed_.clear();
  int x = Margin;
  const int h = qRound(StatusItem::Thickness);
  for (StatusItem* item : std::as_const(shown)) {
    const int w = qMax(0, qRound(item->effectiveLength()));
    placed_.append({item, QRect(x, 0, w, h)});
    x += w + Spacing;
  }
  const int width = shown.isEmpty() ? 0 : x - Spacing + Margin;
  if (!window_) return;
  window_->setFixedSize(qMax(1, width), h);
  WindowHints::setBaseSizeToSize(window_, window_->size());
  place();
  if (shown.isEmpty()) {
    window_->hide();
  } else {
    window_->update();
    window_->show();
  }
}

void StripPresenter::place() {
  if (!window_) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  window_->move(placeIn(screen->availableGeometry(), window_->size()));
  if (window_->isVisible()) window_->raise();
  // Every item's place is known without a click: a panel opened another way
  // (a hot key, a second start) hangs under its item too.
  for (const auto& [item, rect] : std::as_const(placed_)) {
    const QRect frame = itemFrame(item);
    item->movePlace(QPoint(frame.center().x(), frame.bottom() + 1), frame, true);
  }
}

void StripPresenter::repaintItem(StatusItem* item) {
  if (!window_) return;
  const QRect r = itemRect(item);
  if (!r.isEmpty()) window_->update(r);
}

QRect StripPresenter::itemRect(const StatusItem* item) const {
  for (const auto& [i, rect] : placed_)
    if (i == item) return rect;
  return {};
}

QRect StripPresenter::itemFrame(const StatusItem* item) const {
  const QRect r = itemRect(item);
  if (r.isEmpty() || !window_) return {};
  return QRect(window_->mapToGlobal(r.topLeft()), r.size());
}

StatusItem* StripPresenter::itemAt(const QPoint& windowPoint) const {
  for (const auto& [item, rect] : placed_)
    if (rect.contains(windowPoint)) return item;
  return nullptr;
}

QList<StatusItem*> StripPresenter::shownItems() const {
  QList<StatusItem*> out;
  for (const auto& [item, rect] : placed_) out.append(item);
  return out;
}

}  // namespace tv
