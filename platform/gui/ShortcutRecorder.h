#pragma once
// A control that records one key combination for a global shortcut. Its value
// is a dictionary: "characters" (the key as text, "k" or "F5"), "keyCode" (the
// X11 keysym of the key) and "modifierFlags" (the flag bits below); nil (an
// invalid QVariant) while it holds none. A click starts recording; the next key
// with allowed modifiers becomes the value; Escape cancels, Backspace or Delete
// clears, and so does the small clear button. The delegate is asked by name:
//   shortcutRecorderShouldBeginRecording(recorder) -> bool
//   shortcutRecorderCanRecordShortcut(recorder, value) -> bool
//   shortcutRecorderDidEndRecording(recorder)
// A question the delegate does not answer counts as yes.
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

class QKeyEvent;

namespace tv {

namespace shortcut {
// Modifier flag bits of a shortcut value.
inline constexpr qint64 kShift = 1 << 17;
inline constexpr qint64 kControl = 1 << 18;
inline constexpr qint64 kOption = 1 << 19;
inline constexpr qint64 kCommand = 1 << 20;
inline constexpr qint64 kFunction = 1 << 23;
inline constexpr qint64 kDeviceIndependentMask = 0xffff0000;

// A stored value counts as a shortcut only as a dictionary with non-empty "characters".
bool isShortcut(const QVariant& value);
// The value itself when it is a shortcut, else nil.
QVariant shortcutOrNil(const QVariant& value);
// "Ctrl+Alt+K"; empty for no shortcut.
QString displayText(const QVariant& value);
// The flags of Qt's modifiers (Meta is the Super key, the command key's stand-in).
qint64 flagsForModifiers(Qt::KeyboardModifiers modifiers);
// The value a key press records; nil for a lone modifier or a key without a keysym.
QVariant valueForKeyEvent(const QKeyEvent& event);
// Qt's key for a value's keysym (Latin-1, function and a few editing keys), 0
// for any other.
int qtKeyForKeysym(quint32 keysym);
// Qt's modifiers for a value's flags (the command key is Meta, the Super key).
Qt::KeyboardModifiers modifiersForFlags(qint64 flags);
}  // namespace shortcut

// Checks a recorded shortcut before the recorder takes it. It asks its delegate
// shortcutValidatorShouldCheckMenu(validator) -> bool; when yes, a shortcut
// that one of `menuShortcuts` already uses is refused.
class ShortcutValidator : public QObject {
  Q_OBJECT
 public:
  explicit ShortcutValidator(QObject* delegate = nullptr, QObject* parent = nullptr);
  QObject* delegate() const { return delegate_; }
  void setDelegate(QObject* delegate) { delegate_ = delegate; }
  // Values ("keyCode" and "modifierFlags") that menus of the application use.
  void setMenuShortcuts(const QVariantList& values) { menuShortcuts_ = values; }
  bool isShortcutValid(const QVariant& value, QString* reason = nullptr) const;

 private:
  QPointer<QObject> delegate_;
  QVariantList menuShortcuts_;
};

class ShortcutRecorder : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QVariant objectValue READ objectValue WRITE setObjectValue)
 public:
  explicit ShortcutRecorder(QWidget* parent = nullptr);

  QVariant objectValue() const { return value_; }
  // A value that is no shortcut makes the recorder empty.
  void setObjectValue(const QVariant& value);

  QObject* delegate() const { return delegate_; }
  void setDelegate(QObject* delegate) { delegate_ = delegate; }
  ShortcutValidator* validator() const { return validator_; }
  void setValidator(ShortcutValidator* validator) { validator_ = validator; }

  qint64 allowedModifierFlags() const { return allowed_; }
  qint64 requiredModifierFlags() const { return required_; }
  bool allowsEmptyModifierFlags() const { return allowsEmpty_; }
  void setAllowedModifierFlags(qint64 allowed, qint64 required, bool allowsEmpty);
  // 0 default, 1 none: this control draws no focus ring either way.
  int focusRingType() const { return focusRingType_; }
  void setFocusRingType(int type) { focusRingType_ = type; }

  bool isRecording() const { return recording_; }
  // Starts recording when the delegate lets it; answers whether it started.
  bool beginRecording();
  // Ends recording (the value kept as it is) and tells the delegate.
  void endRecording();
  // The clear button: no value, recording ends, the delegate is told.
  void clearAndEndRecording();
  // The key handling of a recording, callable directly: answers whether the
  // press was taken (recorded, cleared or cancelled).
  bool recordKeyEvent(const QKeyEvent& event);

  QSize sizeHint() const override;

 signals:
  void recordingEnded();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QRect clearButtonRect() const;
  bool modifiersAccepted(qint64 flags) const;
  void stopRecording();

  QVariant value_;
  QPointer<QObject> delegate_;
  QPointer<ShortcutValidator> validator_;
  qint64 allowed_ = shortcut::kShift | shortcut::kControl | shortcut::kOption | shortcut::kCommand;
  qint64 required_ = 0;
  bool allowsEmpty_ = false;
  int focusRingType_ = 0;
  bool recording_ = false;
};

}  // namespace tv
