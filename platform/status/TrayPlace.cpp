#include "platform/status/TrayPlace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gui/ScreenPixels.h"
#include "platform/status/TrayHost.h"

#if TV_HAVE_XCB
#include "platform/gui/X11.h"
#endif

namespace tv::TrayPlace {

namespace {

#if TV_HAVE_XCB
// The process that owns the tray's watcher, as last told; 0 without one.
quint32 trayProcess() {
  const quint32 pid = TrayHostWatch::shared().process();
  // A watcher of our own (tests) has no panel to look for.
  return pid != quint32(QCoreApplication::applicationPid()) ? pid : 0;
}

// The largest mapped window of a process on the display, in X11 pixels (empty
// when it has none): its panel, or the tray plug-in's window embedded there.
// Its tool tips and menus (override-redirect windows, often larger than a
// plug-in's window, an item's tool tip shown while the pointer rests on it)
// are no part of the panel.
QRect largestWindowOf(quint32 pid) {
  xcb_connection_t* c = pid ? x11::connection() : nullptr;
  if (!c) return {};
  const xcb_window_t root = x11::rootWindow(c);
  if (root == XCB_WINDOW_NONE) return {};

  QRect best;
  QList<xcb_window_t> level{root};
  // Panels sit a few levels down (window manager frames, embedding sockets).
  // Each level asks for everything at once: a few round trips in all.
  for (int depth = 0; depth < 6 && !level.isEmpty(); ++depth) {
    const QList<xcb_window_t> children = x11::childrenOf(c, level);
    const QList<quint32> pids = x11::windowPids(c, children);
    QList<xcb_window_t> mine;
    for (qsizetype i = 0; i < children.size(); ++i)
      if (pids[i] == pid) mine.append(children[i]);
    for (const x11::WindowState& w : x11::windowStates(c, root, mine)) {
      if (!w.viewable || w.popUp || w.rect.isEmpty()) continue;
      if (qint64(w.rect.width()) * w.rect.height() > qint64(best.width()) * best.height()) best = w.rect;
    }
    level = children;
  }
  return best;
}

#endif

// Where a click would come from, looked up now.
QPoint look() {
  QScreen* primary = QGuiApplication::primaryScreen();
#if TV_HAVE_XCB
  const QRect window = hostWindow();
  // X11 counts pixels; Qt's global coordinates are points.
  if (!window.isEmpty()) return pointIn(ScreenPixels::toPoints(window));
#endif
  if (!primary) return {};
  const QRect screen = primary->geometry();
  const QRect panel = panelArea(screen, primary->availableGeometry());
  if (!panel.isEmpty()) return pointIn(panel);
  // A status area's place on a desktop without panels: the top right corner.
  return pointIn(QRect(screen.right() - 21, screen.top(), 22, 22));
}

}  // namespace

QRect hostWindow() {
#if TV_HAVE_XCB
  return largestWindowOf(trayProcess());
#else
  return {};
#endif
}

QPoint pointIn(const QRect& area) {
  if (area.width() >= area.height())
    return QPoint(area.x() + area.width() - area.height() / 2, area.y() + area.height() / 2);
  return QPoint(area.x() + area.width() / 2, area.y() + area.height() - area.width() / 2);
}

QRect panelArea(const QRect& screen, const QRect& available) {
  if (available.isEmpty() || !screen.contains(available)) return {};
  const int top = available.top() - screen.top();
  const int bottom = screen.bottom() - available.bottom();
  const int left = available.left() - screen.left();
  const int right = screen.right() - available.right();
  const int most = std::max({top, bottom, left, right});
  if (most <= 0) return {};
  if (most == top) return QRect(screen.left(), screen.top(), screen.width(), top);
  if (most == bottom) return QRect(screen.left(), available.bottom() + 1, screen.width(), bottom);
  if (most == left) return QRect(screen.left(), screen.top(), left, screen.height());
  return QRect(available.right() + 1, screen.top(), right, screen.height());
}

QPoint ontoPanel(const QPoint& click, const QPoint& trayEnd, const QRect& screen, const QRect& available) {
  // A click on a panel (or off the screen) stays where it is.
  if (!available.contains(click)) return click;
  const QRect panel = panelArea(screen, available);
  if (panel.isEmpty()) return click;
  if (!trayEnd.isNull() && isOnPanel(trayEnd, screen, available)) return trayEnd;
  if (panel.width() >= panel.height())
    return QPoint(std::clamp(click.x(), panel.left(), panel.right()), panel.center().y());
  return QPoint(panel.center().x(), std::clamp(click.y(), panel.top(), panel.bottom()));
}

QPoint ontoPanel(const QPoint& click) {
  const QScreen* screen = QGuiApplication::screenAt(click);
  if (!screen || !screen->availableGeometry().contains(click)) return click;
  return ontoPanel(click, guess(), screen->geometry(), screen->availableGeometry());
}

bool isOnPanel(const QPoint& point, const QRect& screen, const QRect& available) {
  return screen.contains(point) && !available.contains(point);
}

bool isOnPanel(const QPoint& point) {
  const QScreen* screen = QGuiApplication::screenAt(point);
  return screen && isOnPanel(point, screen->geometry(), screen->availableGeometry());
}

QPoint guess() {
  // Asked several times as one panel is placed: look once.
  static QElapsedTimer age;
  static QPoint last;
  if (age.isValid() && age.elapsed() < 1000) return last;
  last = look();
  age.start();
  return last;
}

}  // namespace tv::TrayPlace
