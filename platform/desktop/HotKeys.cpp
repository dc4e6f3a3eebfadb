#include "platform/desktop/HotKeys.h"

#include "platform/core/Log.h"
#include "platform/core/Perform.h"
#include "platform/core/QuitSteps.h"
#include "platform/desktop/BusCall.h"
#include "platform/desktop/BusConnect.h"
#include "platform/gui/Session.h"
#include "platform/gui/ShortcutRecorder.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QGuiApplication>
#include <QKeySequence>
#include <QSet>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#if TV_HAVE_XCB_KEYSYMS
#include "platform/gui/X11.h"
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#endif

namespace tv {

KeyCombination KeyCombination::fromValue(const QVariant& value) {
  if (!shortcut::isShortcut(value)) return {};
  const QVariantMap map = value.toMap();
  const qint64 keysym = map.value(QStringLiteral("keyCode")).toLongLong();
  if (keysym <= 0 || keysym > 0x1fffffff) return {};
  return {quint32(keysym), map.value(QStringLiteral("modifierFlags")).toLongLong() & shortcut::kDeviceIndependentMask};
}

size_t qHash(const KeyCombination& c, size_t seed) { return ::qHash(qint64(c.keysym) ^ (c.flags << 1), seed); }

HotKey::HotKey(const QString& identifier, const QVariant& keyCombination, QObject* target, const QByteArray& action)
    : identifier_(identifier),
      value_(keyCombination),
      combination_(KeyCombination::fromValue(keyCombination)),
      target_(target),
      action_(action) {}

void HotKey::fire() { tv::perform(target_, action_, {QVariant::fromValue<QObject*>(this)}); }

quint16 HotKeyCenter::x11Modifiers(qint64 flags) {
  quint16 mask = 0;
  if (flags & shortcut::kShift) mask |= 1 << 0;    // ShiftMask
  if (flags & shortcut::kControl) mask |= 1 << 2;  // ControlMask
  if (flags & shortcut::kOption) mask |= 1 << 3;   // Mod1Mask
  if (flags & shortcut::kCommand) mask |= 1 << 6;  // Mod4Mask
  return mask;
}

#if TV_HAVE_XCB_KEYSYMS
struct HotKeyCenter::X11 {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = XCB_WINDOW_NONE;
  xcb_key_symbols_t* symbols = nullptr;
  uint8_t xkbFirstEvent = 0;
  QHash<KeyCombination, QList<xcb_keycode_t>> grabbed;
  QSet<xcb_keycode_t> held;
  QHash<xcb_keycode_t, xcb_timestamp_t> lastRelease;
  QSet<KeyCombination> reportedBusy;

  ~X11() {
    if (symbols) xcb_key_symbols_free(symbols);
  }

  static constexpr quint16 kLock = XCB_MOD_MASK_LOCK;
  static constexpr quint16 kNumLock = XCB_MOD_MASK_2;
  static constexpr quint16 kRelevant =
      XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

  void grab(const KeyCombination& c) {
    QList<xcb_keycode_t> codes;
    if (xcb_keycode_t* list = xcb_key_symbols_get_keycode(symbols, c.keysym)) {
      for (xcb_keycode_t* k = list; *k != XCB_NO_SYMBOL; ++k)
        if (!codes.contains(*k)) codes.append(*k);
      std::free(list);
    }
    if (codes.isEmpty()) {
      tv::log(QStringLiteral("No key of this keyboard gives the shortcut's key (keysym 0x%1).").arg(c.keysym, 0, 16));
      grabbed.insert(c, {});
      return;
    }
    const quint16 mods = x11Modifiers(c.flags);
    bool busy = false;
    for (xcb_keycode_t code : codes) {
      for (quint16 extra : {quint16(0), kLock, kNumLock, quint16(kLock | kNumLock)}) {
        xcb_void_cookie_t cookie = xcb_grab_key_checked(connection, 0, root, mods | extra, code,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
          busy = true;
          std::free(error);
        }
      }
    }
    if (busy && !reportedBusy.contains(c)) {
      reportedBusy.insert(c);
      tv::log(QStringLiteral("Another application holds the shortcut of keysym 0x%1 with modifiers 0x%2; "
                             "it may not reach Tally Vane.")
                  .arg(c.keysym, 0, 16)
                  .arg(c.flags, 0, 16));
    }
    grabbed.insert(c, codes);
  }

  void ungrab(const KeyCombination& c) {
    const QList<xcb_keycode_t> codes = grabbed.take(c);
    const quint16 mods = x11Modifiers(c.flags);
    for (xcb_keycode_t code : codes)
      for (quint16 extra : {quint16(0), kLock, kNumLock, quint16(kLock | kNumLock)})
        xcb_ungrab_key(connection, code, root, mods | extra);
    xcb_flush(connection);
  }

  // Whether the key is down now (a release that went to another client's grab
  // would otherwise leave it held for ever).
  bool isDown(xcb_keycode_t code) const {
    xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (!reply) return false;
    const bool down = reply->keys[code / 8] & (1 << (code % 8));
    std::free(reply);
    return down;
  }

  // The combination a grabbed press belongs to, or an empty one.
  KeyCombination match(xcb_keycode_t code, quint16 state) const {
    const quint16 mods = state & kRelevant;
    for (auto it = grabbed.cbegin(); it != grabbed.cend(); ++it)
      if (it.value().contains(code) && x11Modifiers(it.key().flags) == mods) return it.key();
    return {};
  }
};
#else
struct HotKeyCenter::X11 {};
#endif

namespace {

// KDE's shortcut service: a component holds actions, each with its keys.
const QString kServicePath = QStringLiteral("/kglobalaccel");
const QString kServiceInterface = QStringLiteral("org.kde.KGlobalAccel");
const QString kComponentInterface = QStringLiteral("org.kde.kglobalaccel.Component");
const QString kFriendlyName = QStringLiteral("Tally Vane");
// Keys are ours to set (the service would otherwise keep ones it remembers),
// and active now.
constexpr uint kSetPresent = 2;
constexpr uint kNoAutoloading = 4;
// How long a quit waits for the service to take each key back.
constexpr int kQuitWaitMs = 200;
// Setting a key: D-Bus's usual call deadline.
constexpr int kServiceCallMs = 25000;

// The combination as the service's key: Qt's key with its modifiers; 0 for a
// key Qt has no code for.
int serviceKey(const KeyCombination& c) {
  const int key = shortcut::qtKeyForKeysym(c.keysym);
  return key ? key | int(shortcut::modifiersForFlags(c.flags)) : 0;
}

// One action per combination, named by its keys ("Ctrl+Alt+K").
QString actionName(const KeyCombination& c) { return QKeySequence(serviceKey(c)).toString(QKeySequence::PortableText); }

QStringList actionId(const KeyCombination& c) {
  const QString name = actionName(c);
  return {QString::fromLatin1(HotKeyCenter::ServiceComponent), name, kFriendlyName, name};
}

// A call to the service that never starts it: it serves only where it runs.
QDBusMessage serviceCall(const QString& method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(HotKeyCenter::ServiceName), kServicePath,
                                                     kServiceInterface, method);
  call.setArguments(arguments);
  call.setAutoStartService(false);
  return call;
}

}  // namespace

HotKeyCenter& HotKeyCenter::sharedCenter() {
  static HotKeyCenter* center = new HotKeyCenter;  // lives as long as the process
  return *center;
}

HotKeyCenter::HotKeyCenter() {
#if TV_HAVE_XCB_KEYSYMS
  if (xcb_connection_t* c = x11::connection()) {
    auto state = std::make_unique<X11>();
    state->connection = c;
    state->root = x11::rootWindow(c);
    state->symbols = xcb_key_symbols_alloc(state->connection);
    static const char kXkb[] = "XKEYBOARD";
    xcb_query_extension_reply_t* xkb = xcb_query_extension_reply(
        state->connection, xcb_query_extension(state->connection, std::strlen(kXkb), kXkb), nullptr);
    if (xkb) {
      if (xkb->present) state->xkbFirstEvent = xkb->first_event;
      std::free(xkb);
    }
    if (state->root != XCB_WINDOW_NONE && state->symbols) {
      x11_ = std::move(state);
      QCoreApplication::instance()->installNativeEventFilter(this);
    }
  }
#endif
  // The desktop's shortcut service, followed as it comes and goes.
  QDBusConnection bus = tv::dbus::sessionBus();
  if (!bus.isConnected()) {
    serviceAsked_ = true;
    return;
  }
  qDBusRegisterMetaType<QList<int>>();
  service_ = new dbus::NameOwner(bus, QString::fromLatin1(ServiceName), this);
  connect(service_, &dbus::NameOwner::known, this, [this](const QString& owner) {
    serviceAsked_ = true;
    if (!owner.isEmpty() && prefersService())
      setServiceActive(true);
    else if (!counts_.isEmpty())
      tellReach();
  });
  // One that takes the name straight from another gets the keys anew.
  connect(service_, &dbus::NameOwner::ownerChanged, this, [this](const QString& before, const QString& now) {
    if (!before.isEmpty()) setServiceActive(false);
    if (!now.isEmpty() && prefersService()) setServiceActive(true);
  });
  // Any sender, told apart in the slot: naming the service here would make
  // Qt wait for its owner.
  bus.connect(QString(), QString(), kComponentInterface, QStringLiteral("globalShortcutPressed"), this,
              SLOT(servicePressed(QString, QString, qlonglong, QDBusMessage)));
  // Keys held for a process that went would reach nobody: a quit gives
  // them back first.
  quitSteps::add(this, kQuitWaitMs, [this](std::function<void()> done) { deactivateService(std::move(done)); });
}

HotKeyCenter::~HotKeyCenter() {
  if (x11_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void HotKeyCenter::registerHotKey(HotKey* hotKey) {
  if (!hotKey) return;
  if (HotKey* old = hotKeys_.value(hotKey->identifier()); old && old != hotKey) unregisterHotKey(old);
  hotKey->setParent(this);
  hotKeys_.insert(hotKey->identifier(), hotKey);
  if (!hotKey->keyCombination().isEmpty()) addUse(hotKey->keyCombination());
}

HotKey* HotKeyCenter::hotKeyWithIdentifier(const QString& identifier) const { return hotKeys_.value(identifier); }

void HotKeyCenter::unregisterHotKey(HotKey* hotKey) {
  if (!hotKey || hotKeys_.value(hotKey->identifier()) != hotKey) return;
  hotKeys_.remove(hotKey->identifier());
  if (!hotKey->keyCombination().isEmpty()) removeUse(hotKey->keyCombination());
  hotKey->setTarget(nullptr);
  // It may be the one firing now.
  hotKey->deleteLater();
}

QList<HotKey*> HotKeyCenter::allHotKeys() const { return hotKeys_.values(); }

void HotKeyCenter::addUse(const KeyCombination& c) {
  if (counts_[c]++ > 0) return;
  take(c);
}

void HotKeyCenter::removeUse(const KeyCombination& c) {
  auto it = counts_.find(c);
  if (it == counts_.end()) return;
  if (--it.value() > 0) return;
  counts_.erase(it);
  release(c);
}

void HotKeyCenter::take(const KeyCombination& c) {
  tellReach();
  if (serviceActive_) {
    const int key = serviceKey(c);
    if (!key) {
      tv::log(QStringLiteral("The desktop's shortcut service cannot take the shortcut of keysym 0x%1.")
                  .arg(c.keysym, 0, 16));
      return;
    }
    QDBusConnection bus = tv::dbus::sessionBus();
    const QStringList id = actionId(c);
    bus.send(serviceCall(QStringLiteral("doRegister"), {id}));
    const QDBusMessage set = serviceCall(QStringLiteral("setShortcut"),
                                         {id, QVariant::fromValue(QList<int>{key}), kSetPresent | kNoAutoloading});
    dbus::call(bus, set, kServiceCallMs, this, [this, c, key](const QDBusMessage& reply) {
      // The keys it gave us: without ours, another application holds them.
      if (reply.type() != QDBusMessage::ReplyMessage) return;
      if (qdbus_cast<QList<int>>(dbus::firstArgument(reply)).contains(key) || refusedByService_.contains(c)) return;
      refusedByService_.insert(c);
      tv::log(
          QStringLiteral("Another application holds the shortcut %1; it may not reach Tally Vane.").arg(actionName(c)));
    });
    return;
  }
#if TV_HAVE_XCB_KEYSYMS
  if (x11_) x11_->grab(c);
#endif
}

void HotKeyCenter::release(const KeyCombination& c) {
  if (serviceActive_) {
    if (serviceKey(c))
      tv::dbus::sessionBus().send(
          serviceCall(QStringLiteral("unregister"), {QString::fromLatin1(ServiceComponent), actionName(c)}));
    return;
  }
#if TV_HAVE_XCB_KEYSYMS
  if (x11_) x11_->ungrab(c);
#endif
}

void HotKeyCenter::fire(const KeyCombination& c) {
  QList<QPointer<HotKey>> firing;
  for (HotKey* hotKey : std::as_const(hotKeys_))
    if (hotKey->keyCombination() == c) firing.append(hotKey);
  for (const QPointer<HotKey>& hotKey : firing)
    if (hotKey && hotKeys_.value(hotKey->identifier()) == hotKey) hotKey->fire();
}

bool HotKeyCenter::prefersService() const {
  // X11's own grabs serve on X11; Xwayland's see keys only in our windows.
  return !x11_ || session::isXwayland();
}

void HotKeyCenter::setServiceActive(bool active) {
  if (serviceActive_ == active) return;
  const QList<KeyCombination> combinations = counts_.keys();
  for (const KeyCombination& c : combinations) release(c);
  serviceActive_ = active;
  refusedByService_.clear();
  toldReach_ = false;
  for (const KeyCombination& c : combinations) take(c);
  emit reachChanged();
}

void HotKeyCenter::deactivateService(std::function<void()> done) {
  if (!serviceActive_) return done();
  // The keys go back to the desktop until the next start takes them again.
  // All at once, each ending by its own deadline or as the bus goes away (a
  // logout): the quit waits for them, never longer.
  QDBusConnection bus = tv::dbus::sessionBus();
  auto left = std::make_shared<int>(0);
  auto finished = std::make_shared<std::function<void()>>(std::move(done));
  for (auto it = counts_.cbegin(); it != counts_.cend(); ++it)
    if (serviceKey(it.key())) ++*left;
  if (*left == 0) return (*finished)();
  for (auto it = counts_.cbegin(); it != counts_.cend(); ++it) {
    if (!serviceKey(it.key())) continue;
    dbus::call(bus, serviceCall(QStringLiteral("setInactive"), {actionId(it.key())}), kQuitWaitMs, this,
               [left, finished](const QDBusMessage&) {
                 if (--*left == 0) (*finished)();
               });
  }
}

void HotKeyCenter::servicePressed(const QString& component, const QString& action, qlonglong,
                                  const QDBusMessage& message) {
  if (!serviceActive_ || !service_->sentByOwner(message) || component != QLatin1String(ServiceComponent)) return;
  for (auto it = counts_.cbegin(); it != counts_.cend(); ++it)
    if (actionName(it.key()) == action) return fire(it.key());
}

HotKeyCenter::Reach HotKeyCenter::reach() const {
  if (serviceActive_) return Reach::Everywhere;
  if (x11_) return session::isXwayland() ? Reach::OwnWindowsOnly : Reach::Everywhere;
  return Reach::Nowhere;
}

QString HotKeyCenter::reachNote() const {
  const QString elsewhere = QStringLiteral(
      "To open the combined window from anywhere, give the desktop's keyboard settings a shortcut that starts "
      "Tally Vane again.");
  switch (reach()) {
    case Reach::Everywhere:
      return {};
    case Reach::OwnWindowsOnly:
      return QStringLiteral("In this Wayland session a shortcut acts only while a Tally Vane window is active. ") +
             elsewhere;
    case Reach::Nowhere:
      return QStringLiteral(
                 "In this session no shortcut reaches Tally Vane; they are kept for a session that "
                 "lets them. ") +
             elsewhere;
  }
  return {};
}

void HotKeyCenter::tellReach() {
  // Once, as the first shortcut needs it (and again after the service came or
  // went), once it is known whether the service runs.
  if (toldReach_ || !serviceAsked_) return;
  toldReach_ = true;
  switch (reach()) {
    case Reach::Everywhere:
      if (serviceActive_) tv::log(QStringLiteral("Global shortcuts go through the desktop's shortcut service."));
      break;
    case Reach::OwnWindowsOnly:
      tv::log(
          QStringLiteral("Global shortcuts act only while a Tally Vane window has the focus: under Xwayland "
                         "an application sees keys only in its own windows."));
      break;
    case Reach::Nowhere:
      tv::log(QStringLiteral("Global shortcuts need an X11 session or the desktop's shortcut service; on the %1 "
                             "platform they are kept but not active.")
                  .arg(QGuiApplication::platformName()));
      break;
  }
}

void HotKeyCenter::keyboardMappingChanged() {
  if (regrabPending_) return;
  regrabPending_ = true;
  // A layout switch comes as several events; grab once they are all in.
  QTimer::singleShot(0, this, [this] {
    regrabPending_ = false;
    regrabAll();
  });
}

void HotKeyCenter::regrabAll() {
#if TV_HAVE_XCB_KEYSYMS
  if (!x11_ || serviceActive_) return;
  const QList<KeyCombination> combinations = counts_.keys();
  for (const KeyCombination& c : combinations) x11_->ungrab(c);
  xcb_key_symbols_free(x11_->symbols);
  x11_->symbols = xcb_key_symbols_alloc(x11_->connection);
  x11_->held.clear();
  x11_->lastRelease.clear();
  for (const KeyCombination& c : combinations) x11_->grab(c);
  xcb_flush(x11_->connection);
#endif
}

bool HotKeyCenter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#if TV_HAVE_XCB_KEYSYMS
  if (!x11_ || eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  const uint8_t type = event->response_type & 0x7f;
  if (type == XCB_MAPPING_NOTIFY) {
    auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
    if (mapping->request == XCB_MAPPING_KEYBOARD || mapping->request == XCB_MAPPING_MODIFIER) keyboardMappingChanged();
    return false;
  }
  if (x11_->xkbFirstEvent && type == x11_->xkbFirstEvent) {
    // The extension's event kind is the second byte: 0 a new keyboard, 1 a new map.
    const uint8_t xkbType = reinterpret_cast<const uint8_t*>(event)[1];
    if (xkbType == 0 || xkbType == 1) keyboardMappingChanged();
    return false;
  }
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
  auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
  if (key->event != x11_->root) return false;
  const xcb_keycode_t code = key->detail;
  if (type == XCB_KEY_RELEASE) {
    x11_->held.remove(code);
    x11_->lastRelease.insert(code, key->time);
    return false;
  }
  // A held key repeats: as presses alone (detectable repeat) or as a release
  // and a press with one timestamp.
  const bool repeat = (x11_->held.contains(code) && x11_->isDown(code)) ||
                      (x11_->lastRelease.contains(code) && x11_->lastRelease.value(code) == key->time);
  x11_->held.insert(code);
  const KeyCombination c = x11_->match(code, key->state);
  if (c.isEmpty()) return false;
  if (repeat) return true;
  fire(c);
  return true;
#else
  Q_UNUSED(eventType);
  Q_UNUSED(message);
  return false;
#endif
}

}  // namespace tv
