#pragma once
// System-wide hot keys. A hot key has an identifier, a key combination (a
// shortcut recorder's value: keysym and modifier flags), a target, an action
// (a selector called by name with the hot key as its argument) and a tag. The
// centre registers them by identifier, one registration per combination
// however many hot keys share it, and calls the action on the main thread
// once per physical press. On X11 it grabs the combination on the root window
// (with NumLock and CapsLock variants too). In a Wayland session the
// desktop's shortcut service does it where one runs (KDE's KGlobalAccel on
// the session bus); else under Xwayland the grab sees keys only while one of
// our windows has the focus, and on Wayland itself (or offscreen) nothing is
// grabbed: the hot keys are kept, and the log says so once.
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QDBusMessage;

namespace tv {

namespace dbus {
class NameOwner;
}

// A keysym with its modifier flags; empty (keysym 0) for no shortcut.
struct KeyCombination {
  quint32 keysym = 0;
  qint64 flags = 0;  // the shortcut value's flag bits (tv::shortcut)

  bool isEmpty() const { return keysym == 0; }
  bool operator==(const KeyCombination&) const = default;
  // From a recorder's value: empty unless it is a shortcut with a keysym.
  static KeyCombination fromValue(const QVariant& value);
};
size_t qHash(const KeyCombination& c, size_t seed = 0);

class HotKey : public QObject {
  Q_OBJECT
  // A module's action tells its menu items apart by tag; the hot key answers the same.
  Q_PROPERTY(qint64 tag READ tag WRITE setTag)
  Q_PROPERTY(QString identifier READ identifier)
 public:
  HotKey(const QString& identifier, const QVariant& keyCombination, QObject* target, const QByteArray& action);

  QString identifier() const { return identifier_; }
  QVariant keyCombinationValue() const { return value_; }
  KeyCombination keyCombination() const { return combination_; }
  QObject* target() const { return target_; }
  void setTarget(QObject* target) { target_ = target; }
  QByteArray action() const { return action_; }
  qint64 tag() const { return tag_; }
  void setTag(qint64 tag) { tag_ = tag; }

  // Calls the action on the target with this hot key.
  void fire();

 private:
  QString identifier_;
  QVariant value_;
  KeyCombination combination_;
  QPointer<QObject> target_;
  QByteArray action_;
  qint64 tag_ = 0;
};

class HotKeyCenter : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  static HotKeyCenter& sharedCenter();
  ~HotKeyCenter() override;

  // Takes the hot key; one registered under the same identifier is replaced.
  // A hot key with an empty combination is kept but grabs nothing.
  void registerHotKey(HotKey* hotKey);
  HotKey* hotKeyWithIdentifier(const QString& identifier) const;
  // Removes the hot key (deleted later) and releases its grab when no other
  // hot key uses the combination.
  void unregisterHotKey(HotKey* hotKey);
  QList<HotKey*> allHotKeys() const;

  // X11 modifier mask for flags: shift Shift, control Control, option Mod1, command Mod4.
  static quint16 x11Modifiers(qint64 flags);
  // Whether keys are grabbed on X11 (an X11 session with key symbols).
  bool isGrabbing() const { return x11_ != nullptr && !serviceActive_; }
  // Whether the desktop's shortcut service carries the hot keys.
  bool usesService() const { return serviceActive_; }
  // Where a hot key's press reaches the application.
  enum class Reach { Everywhere, OwnWindowsOnly, Nowhere };
  Reach reach() const;
  // One line for a user where the reach is not everywhere, else empty.
  QString reachNote() const;
  // The desktop's shortcut service on the session bus.
  static constexpr const char* ServiceName = "org.kde.kglobalaccel";
  // The component the hot keys are registered under with it.
  static constexpr const char* ServiceComponent = "tallyvane";
  // Combinations grabbed now, with the number of hot keys on each.
  QHash<KeyCombination, int> grabCounts() const { return counts_; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 signals:
  void reachChanged();

 private slots:
  void servicePressed(const QString& component, const QString& action, qlonglong timestamp,
                      const QDBusMessage& message);

 private:
  HotKeyCenter();
  void addUse(const KeyCombination& c);
  void removeUse(const KeyCombination& c);
  // Makes the combination reach us, or stops it, on the way in use.
  void take(const KeyCombination& c);
  void release(const KeyCombination& c);
  void fire(const KeyCombination& c);
  void keyboardMappingChanged();
  void regrabAll();
  // The service came or went: the combinations move to it or from it.
  void setServiceActive(bool active);
  bool prefersService() const;
  void tellReach();
  // Gives the service's keys back (a quit); `done` once it has answered for
  // each, or its deadline passed.
  void deactivateService(std::function<void()> done);

  struct X11;
  std::unique_ptr<X11> x11_;
  QHash<QString, HotKey*> hotKeys_;
  QHash<KeyCombination, int> counts_;
  bool regrabPending_ = false;
  bool serviceActive_ = false;
  QSet<KeyCombination> refusedByService_;
  bool toldReach_ = false;
  bool serviceAsked_ = false;  // whether the service runs is known
  dbus::NameOwner* service_ = nullptr;  // who owns the service's name
};

}  // namespace tv
