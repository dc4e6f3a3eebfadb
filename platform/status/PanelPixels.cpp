#include "platform/status/PanelPixels.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/gui/Color.h"
#include "platform/gui/ScreenPixels.h"
#include "platform/status/TrayPlace.h"

#if TV_HAVE_XCB
#include "platform/gui/X11.h"
#endif

namespace tv {

namespace {

// A panel this many times longer than thick is read at its far end only.
constexpr int kLongest = 16;

// The far end of a long area, where trays sit.
QRect farEnd(const QRect& area) {
  if (area.width() >= area.height()) {
    const int length = std::min(area.width(), kLongest * area.height());
    return QRect(area.right() + 1 - length, area.y(), length, area.height());
  }
  const int length = std::min(area.height(), kLongest * area.width());
  return QRect(area.x(), area.bottom() + 1 - length, area.width(), length);
}

// Whether an area could be a panel: on the screen, thin next to it, but
// thick enough for an item (GNOME Shell's windows, its stage or one off the
// screen, are no panels).
bool panelLike(const QRect& area, const QSize& screen) {
  const int thickness = std::min(area.width(), area.height());
  return QRect(QPoint(0, 0), screen).contains(area.center()) && thickness >= 8 &&
         thickness * 6 <= std::min(screen.width(), screen.height());
}

#if TV_HAVE_XCB
// The largest shown dock window (a panel) of another process, looked for
// among the root window's children and one level down (a window manager's
// frames).
QRect largestDock(xcb_connection_t* c, xcb_window_t root) {
  const xcb_atom_t type = x11::atom(c, "_NET_WM_WINDOW_TYPE", true);
  const xcb_atom_t dock = x11::atom(c, "_NET_WM_WINDOW_TYPE_DOCK", true);
  if (type == XCB_ATOM_NONE || dock == XCB_ATOM_NONE) return {};
  QList<xcb_window_t> windows = x11::childrenOf(c, {root});
  windows += x11::childrenOf(c, windows);
  QList<xcb_get_property_cookie_t> types;
  for (xcb_window_t w : std::as_const(windows)) types.append(xcb_get_property(c, 0, w, type, XCB_ATOM_ATOM, 0, 16));
  const QList<quint32> pids = x11::windowPids(c, windows);
  QList<xcb_window_t> docks;
  const auto self = quint32(QCoreApplication::applicationPid());
  for (qsizetype i = 0; i < windows.size(); ++i) {
    xcb_get_property_reply_t* t = xcb_get_property_reply(c, types[i], nullptr);
    bool isDock = false;
    if (t) {
      const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(t));
      for (int k = 0; k < xcb_get_property_value_length(t) / 4; ++k) isDock = isDock || atoms[k] == dock;
    }
    if (isDock && pids[i] != self) docks.append(windows[i]);
    free(t);
  }
  QRect best;
  for (const x11::WindowState& g : x11::windowStates(c, root, docks))
    if (g.viewable && qint64(g.rect.width()) * g.rect.height() > qint64(best.width()) * best.height()) best = g.rect;
  return best;
}

// The part of the area that shows the panel now. Windows over it (a menu,
// a tool tip) are left out, and of the rest the largest block is read, so a
// tool tip that stays while the pointer rests on an item hides only what it
// covers; empty where less than half the area shows. The panel is the
// topmost window there that holds all of the area and is about as thick; a
// window over the whole screen (a compositor's overlay, a full-screen
// window) is passed over: a full-screen window hides the items as well, and
// a read follows when it goes.
QRect shownPart(xcb_connection_t* c, xcb_window_t root, const QRect& area, const QSize& screen) {
  const QList<x11::WindowState> shown = x11::windowStates(c, root, x11::childrenOf(c, {root}));
  const int thickness = std::min(area.width(), area.height());
  QRegion over;
  for (qsizetype i = shown.size() - 1; i >= 0; --i) {
    const x11::WindowState& g = shown[i];
    if (!g.viewable || !g.drawn || !g.rect.intersects(area)) continue;
    if (g.rect.size() == screen && g.rect.topLeft() == QPoint(0, 0)) continue;
    if (g.rect.contains(area) && std::min(g.rect.width(), g.rect.height()) <= 3 * thickness) break;
    over += g.rect & area;
  }
  if (over.isEmpty()) return area;
  QRect best;
  for (const QRect& r : QRegion(area).subtracted(over))
    if (qint64(r.width()) * r.height() > qint64(best.width()) * best.height()) best = r;
  if (qint64(best.width()) * best.height() * 2 < qint64(area.width()) * area.height()) return {};
  return best;
}

// The top-level window (a root window's child: the panel, or a window
// manager's frame around it) holding a window of the tray host: the host's
// own window may be a small part of the panel (Xfce's tray plug-in, or a
// window inside it), and the panel around the items is what is read.
QRect topLevelAround(xcb_connection_t* c, xcb_window_t root, const QRect& inner, const QSize& screen) {
  const QList<x11::WindowState> shown = x11::windowStates(c, root, x11::childrenOf(c, {root}));
  for (qsizetype i = shown.size() - 1; i >= 0; --i) {
    const x11::WindowState& g = shown[i];
    if (!g.viewable || !g.drawn || !g.rect.contains(inner.center())) continue;
    if (g.rect.size() == screen && g.rect.topLeft() == QPoint(0, 0)) continue;
    return g.rect.contains(inner) ? g.rect : inner;
  }
  return inner;
}

void selectInput(xcb_connection_t* c, xcb_window_t w, uint32_t mask) {
  xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
  if (!a) return;
  const uint32_t value = a->your_event_mask | mask;
  free(a);
  xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &value);
}
#endif

}  // namespace

bool PanelPixels::available() {
#if TV_HAVE_XCB
  return x11::connection() != nullptr;
#else
  return false;
#endif
}

QColor PanelPixels::dominantColor(const QImage& pixels) {
  if (pixels.isNull()) return {};
  const QImage image = pixels.format() == QImage::Format_RGB32 || pixels.format() == QImage::Format_ARGB32
                           ? pixels
                           : pixels.convertToFormat(QImage::Format_RGB32);
  // Colours in buckets of 8 levels a channel; the fullest is the panel's.
  static thread_local std::vector<quint32> counts;
  counts.assign(size_t(1) << 15, 0);
  auto bucket = [](QRgb p) { return ((qRed(p) >> 3) << 10) | ((qGreen(p) >> 3) << 5) | (qBlue(p) >> 3); };
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) ++counts[size_t(bucket(row[x]))];
  }
  const int mode = int(std::max_element(counts.begin(), counts.end()) - counts.begin());
  const int mr = mode >> 10, mg = (mode >> 5) & 31, mb = mode & 31;
  // Its neighbours up to two buckets away belong to it.
  static thread_local std::vector<std::pair<double, QRgb>> near;
  near.clear();
  QHash<QRgb, double> luminance;  // a panel has few colours
  double sumR = 0, sumG = 0, sumB = 0;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = row[x];
      if (std::abs((qRed(p) >> 3) - mr) > 2 || std::abs((qGreen(p) >> 3) - mg) > 2 || std::abs((qBlue(p) >> 3) - mb) > 2)
        continue;
      auto it = luminance.constFind(p & 0xffffffu);
      if (it == luminance.cend())
        it = luminance.insert(p & 0xffffffu, wcag::relativeLuminance(qRed(p), qGreen(p), qBlue(p)));
      near.emplace_back(*it, p);
      sumR += qRed(p);
      sumG += qGreen(p);
      sumB += qBlue(p);
    }
  }
  const qint64 total = qint64(image.width()) * image.height();
  if (near.empty() || qint64(near.size()) * 4 < total) return {};
  const double n = double(near.size());
  const double mean = wcag::relativeLuminance(qRound(sumR / n), qRound(sumG / n), qRound(sumB / n));
  // Content is light on a panel that contrasts more with white: the panel's
  // lightest parts are the hardest for it, else its darkest.
  const bool lightContent = wcag::contrastRatio(1.0, mean) >= wcag::contrastRatio(0.0, mean);
  const size_t at = lightContent ? near.size() - 1 - near.size() / 10 : near.size() / 10;
  std::nth_element(near.begin(), near.begin() + qsizetype(at), near.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return QColor(near[at].second | 0xff000000u);
}

QRect PanelPixels::trayArea() {
#if TV_HAVE_XCB
  xcb_connection_t* c = x11::connection();
  if (!c) return {};
  const xcb_window_t root = x11::rootWindow(c);
  const QSize screen = x11::screenSize(c);
  QRect area = TrayPlace::hostWindow();
  if (!area.isEmpty()) area = topLevelAround(c, root, area, screen);
  if (!panelLike(area, screen)) area = largestDock(c, root);
  if (!panelLike(area, screen)) area = QRect();
  if (area.isEmpty()) {
    // The panel the work area leaves out (GNOME Shell's top bar), in pixels.
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
      const QRect panel = TrayPlace::panelArea(primary->geometry(), primary->availableGeometry());
      if (!panel.isEmpty()) area = ScreenPixels::toPixels(panel);
    }
  }
  return area.isEmpty() ? QRect() : farEnd(area);
#else
  return {};
#endif
}

PanelPixels::PanelPixels(QObject* parent) : QObject(parent) {
  soon_ = new QTimer(this);
  soon_->setSingleShot(true);
  soon_->setInterval(SettleMs);
  later_ = new QTimer(this);
  later_->setSingleShot(true);
  later_->setInterval(LaterMs);
  recheck_ = new QTimer(this);
  recheck_->setInterval(RecheckMs);
  retry_ = new QTimer(this);
  retry_->setSingleShot(true);
  retry_->setInterval(CoveredRetryMs);
  connect(retry_, &QTimer::timeout, this, &PanelPixels::readNow);
  connect(soon_, &QTimer::timeout, this, &PanelPixels::readNow);
  connect(later_, &QTimer::timeout, this, &PanelPixels::readNow);
  connect(recheck_, &QTimer::timeout, this, [this] {
    areaAge_.invalidate();
    readNow();
  });
#if TV_HAVE_XCB
  xcb_connection_t* c = x11::connection();
  if (!c) return;
  const xcb_window_t root = x11::rootWindow(c);
  root_ = root;
  settingsSelection_ = x11::atom(c, "_XSETTINGS_S0");
  settingsAtom_ = x11::atom(c, "_XSETTINGS_SETTINGS");
  managerAtom_ = x11::atom(c, "MANAGER");
  const char* rootNames[] = {"_NET_ACTIVE_WINDOW", "_NET_WORKAREA", "_XROOTPMAP_ID", "_NET_CURRENT_DESKTOP"};
  for (int i = 0; i < 4; ++i) rootAtoms_[i] = x11::atom(c, rootNames[i]);
  // A settings daemon announces itself on the root window (MANAGER).
  selectInput(c, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
  watchSettingsOwner();
  QCoreApplication::instance()->installNativeEventFilter(this);
  recheck_->start();
  readNow();
  // A panel still being drawn at login.
  later_->start();
#endif
}

PanelPixels::~PanelPixels() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void PanelPixels::watchSettingsOwner() {
#if TV_HAVE_XCB
  xcb_connection_t* c = x11::connection();
  if (!c || settingsSelection_ == XCB_ATOM_NONE) return;
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, settingsSelection_), nullptr);
  settingsOwner_ = owner ? owner->owner : 0;
  free(owner);
  if (settingsOwner_) selectInput(c, settingsOwner_, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  xcb_flush(c);
#endif
}

void PanelPixels::readSoon(bool lookAgain) {
  if (lookAgain) areaAge_.invalidate();
  soon_->start();
  later_->start();
}

bool PanelPixels::readNow() {
#if TV_HAVE_XCB
  xcb_connection_t* c = x11::connection();
  if (!c) return false;
  // Looking for the tray's window takes a few round trips: a burst of
  // events (focus moving about) reuses the last answer.
  if (!areaAge_.isValid() || areaAge_.elapsed() > AreaKeptMs) {
    area_ = trayArea();
    areaAge_.start();
  }
  if (area_.isEmpty()) return false;
  const QRect part = shownPart(c, x11::rootWindow(c), area_, x11::screenSize(c));
  if (part.isEmpty()) {
    // Covered (a menu open, a tool tip over most of it): soon again, not at
    // the next recheck, which may be long after a change made meanwhile.
    retry_->start();
    return false;
  }
  retry_->stop();
  const QColor now = dominantColor(x11::grabScreen(c, part));
  if (!now.isValid()) return false;
  // A change too small to matter to the contrast of what the items draw
  // (our own glyphs' edges move the panel's lightest tenth a little) keeps
  // the colour, so the items are not drawn again for nothing.
  if (colour_.isValid() && wcag::contrastRatio(colour_, now) < 1.02) return false;
  colour_ = now;
  emit changed();
  return true;
#else
  return false;
#endif
}

bool PanelPixels::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#if TV_HAVE_XCB
  if (eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
      // A settings daemon took over: its settings restyle the panel.
      auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
      if (m->type == managerAtom_ && m->format == 32 && m->data.data32[1] == settingsSelection_) {
        watchSettingsOwner();
        readSoon(true);
      }
      break;
    }
    case XCB_PROPERTY_NOTIFY: {
      auto* p = reinterpret_cast<xcb_property_notify_event_t*>(event);
      if (settingsOwner_ && p->window == settingsOwner_ && p->atom == settingsAtom_)
        readSoon(true);
      else if (p->window == root_ && std::find(std::begin(rootAtoms_), std::end(rootAtoms_), p->atom) != std::end(rootAtoms_))
        readSoon(p->atom == rootAtoms_[1]);  // the work area: a panel moved
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      auto* d = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
      if (settingsOwner_ && d->window == settingsOwner_) {
        settingsOwner_ = 0;
        readSoon(true);
      }
      break;
    }
    default:
      break;
  }
#else
  Q_UNUSED(eventType);
  Q_UNUSED(message);
#endif
  return false;
}

}  // namespace tv
