/*
 * Converts key presses to shortcut values and back, and provides the validator and the widget that
 * use those values. While recording, a press goes from keyPressEvent to recordKeyEvent, which
 * builds a value and puts it past the modifier rules, the delegate and the validator. An accepted
 * value is stored before recording ends, so whoever is told of the end reads the new one. The
 * recording_ flag decides how clicks, keys, focus loss and painting behave.
 */
#include "platform/gui/ShortcutRecorder.h"

#include "platform/core/Perform.h"
#include "platform/gui/Appearance.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <utility>

namespace tv {
namespace shortcut {
namespace {

const QString kCharacters = QStringLiteral("characters");
const QString kKeyCode = QStringLiteral("keyCode");
const QString kModifierFlags = QStringLiteral("modifierFlags");

// Key_unknown is grouped with the modifiers, so a press that Qt cannot name records nothing.
bool isModifierKey(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_unknown:
      return true;
    default:
      return false;
  }
}

// The keysym of a key where the platform gives none (the offscreen platform):
// Latin-1 keys are their own keysyms, function and a few editing keys follow
// X11's table.
constexpr std::pair<int, quint32> kEditingKeys[] = {
    {Qt::Key_Return, 0xff0d}, {Qt::Key_Enter, 0xff8d},    {Qt::Key_Tab, 0xff09},   {Qt::Key_Home, 0xff50},
    {Qt::Key_Left, 0xff51},   {Qt::Key_Up, 0xff52},       {Qt::Key_Right, 0xff53}, {Qt::Key_Down, 0xff54},
    {Qt::Key_PageUp, 0xff55}, {Qt::Key_PageDown, 0xff56}, {Qt::Key_End, 0xff57},   {Qt::Key_Insert, 0xff63},
};

// Letters come first because they also lie in the printable range, which would return the
// upper-case code: Key_K (0x4b) gives 'k' (0x6b). Function keys count up from F1, so F5 gives
// 0xffbe + 4 = 0xffc2. 0 means the key has no keysym here.
quint32 keysymForQtKey(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return quint32(key - Qt::Key_A + 'a');
  if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) return quint32(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return quint32(0xffbe + (key - Qt::Key_F1));
  for (const auto& [qt, keysym] : kEditingKeys)
    if (qt == key) return keysym;
  return 0;
}

}  // namespace

// The type must match exactly: a map whose "characters" is a number is refused, although QVariant
// could convert it to text.
bool isShortcut(const QVariant& value) {
  if (value.typeId() != QMetaType::QVariantMap) return false;
  const QVariant characters = value.toMap().value(kCharacters);
  return characters.typeId() == QMetaType::QString && !characters.toString().isEmpty();
}

QVariant shortcutOrNil(const QVariant& value) { return isShortcut(value) ? value : QVariant(); }

// The prefixes come in a fixed order, whatever order the keys were pressed in. Only one-character
// text is upper-cased, so "k" with kControl and kOption reads "Ctrl+Alt+K" while a name such as
// "F5" stays as it is.
QString displayText(const QVariant& value) {
  if (!isShortcut(value)) return {};
  const QVariantMap map = value.toMap();
  const qint64 flags = map.value(kModifierFlags).toLongLong();
  QString text;
  if (flags & kControl) text += QStringLiteral("Ctrl+");
  if (flags & kOption) text += QStringLiteral("Alt+");
  if (flags & kShift) text += QStringLiteral("Shift+");
  if (flags & kCommand) text += QStringLiteral("Super+");
  const QString characters = map.value(kCharacters).toString();
  return text + (characters.size() == 1 ? characters.toUpper() : characters);
}

// Qt modifiers outside these four, such as the keypad one, are dropped; a press with only those
// counts as having no modifiers.
qint64 flagsForModifiers(Qt::KeyboardModifiers modifiers) {
  qint64 flags = 0;
  if (modifiers & Qt::ShiftModifier) flags |= kShift;
  if (modifiers & Qt::ControlModifier) flags |= kControl;
  if (modifiers & Qt::AltModifier) flags |= kOption;
  if (modifiers & Qt::MetaModifier) flags |= kCommand;
  return flags;
}

QVariant valueForKeyEvent(const QKeyEvent& event) {
  const int key = event.key();
  if (isModifierKey(key)) return {};
  // The platform's own keysym wins; the table is consulted only when it reports 0.
  quint32 keysym = event.nativeVirtualKey();
  if (keysym == 0) keysym = keysymForQtKey(key);
  if (keysym == 0) return {};
  // Shift turns a letter's keysym upper-case; the key is the same.
  if (keysym >= 'A' && keysym <= 'Z') keysym += 'a' - 'A';
  // The text is made from the key code, not from the event's text, which under Ctrl would be a
  // control character. Key_K becomes "k"; keys outside printable ASCII take their portable name,
  // such as "F5".
  QString characters;
  if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
    characters = QString(QChar(key)).toLower();
  else
    characters = QKeySequence(key).toString(QKeySequence::PortableText);
  if (characters.isEmpty()) return {};
  return QVariantMap{{kCharacters, characters},
                     {kKeyCode, qint64(keysym)},
                     {kModifierFlags, flagsForModifiers(event.modifiers())}};
}

// Reverses keysymForQtKey. Lower-case letters must be tested first: 'k' (0x6b) also lies in the
// printable range, where it would be returned unchanged instead of as Key_K (0x4b).
int qtKeyForKeysym(quint32 keysym) {
  if (keysym >= 'a' && keysym <= 'z') return int(Qt::Key_A + (keysym - 'a'));
  if (keysym >= Qt::Key_Space && keysym <= Qt::Key_AsciiTilde) return int(keysym);
  if (keysym >= 0xffbe && keysym <= 0xffbe + (Qt::Key_F35 - Qt::Key_F1)) return int(Qt::Key_F1 + (keysym - 0xffbe));
  for (const auto& [qt, sym] : kEditingKeys)
    if (sym == keysym) return qt;
  return 0;
}

// Reverses flagsForModifiers; other bits, kFunction among them, have no Qt counterpart here and
// are ignored.
Qt::KeyboardModifiers modifiersForFlags(qint64 flags) {
  Qt::KeyboardModifiers modifiers;
  if (flags & kShift) modifiers |= Qt::ShiftModifier;
  if (flags & kControl) modifiers |= Qt::ControlModifier;
  if (flags & kOption) modifiers |= Qt::AltModifier;
  if (flags & kCommand) modifiers |= Qt::MetaModifier;
  return modifiers;
}

}  // namespace shortcut

// --- validator ---

ShortcutValidator::ShortcutValidator(QObject* delegate, QObject* parent) : QObject(parent), delegate_(delegate) {}

// An empty value is valid, since clearing conflicts with nothing. The reason is written only on
// refusal, so the caller's string is otherwise left untouched.
bool ShortcutValidator::isShortcutValid(const QVariant& value, QString* reason) const {
  if (!shortcut::isShortcut(value)) return true;
  // Only a delegate that implements the question and answers false turns the menu check off; with
  // no delegate the check runs.
  if (delegate_ && tv::responds(delegate_, "shortcutValidatorShouldCheckMenu:") &&
      !tv::perform(delegate_, "shortcutValidatorShouldCheckMenu:", {QVariant::fromValue<QObject*>(
                                                                        const_cast<ShortcutValidator*>(this))})
           .toBool())
    return true;
  const QVariantMap map = value.toMap();
  // Two shortcuts are the same when key code and masked flags agree; their text is not compared.
  // The mask drops the low 16 bits, so flags 0x40000 and 0x40001 both count as plain Ctrl.
  const auto same = [&map](const QVariantMap& other) {
    return other.value(QStringLiteral("keyCode")).toLongLong() == map.value(QStringLiteral("keyCode")).toLongLong() &&
           (other.value(QStringLiteral("modifierFlags")).toLongLong() & shortcut::kDeviceIndependentMask) ==
               (map.value(QStringLiteral("modifierFlags")).toLongLong() & shortcut::kDeviceIndependentMask);
  };
  for (const QVariant& used : menuShortcuts_) {
    if (same(used.toMap())) {
      if (reason) *reason = QStringLiteral("A menu item of the application already uses this shortcut.");
      return false;
    }
  }
  return true;
}

// --- recorder ---

ShortcutRecorder::ShortcutRecorder(QWidget* parent) : QWidget(parent) {
  // Focus comes by click and not by Tab.
  setFocusPolicy(Qt::ClickFocus);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(QStringLiteral("Shortcut"));
}

QSize ShortcutRecorder::sizeHint() const { return QSize(160, 22); }

// Neither the modifier rules nor the delegate nor the validator are consulted here; they apply
// only to recorded presses. The accessible description is renewed with the value so the two stay
// in step.
void ShortcutRecorder::setObjectValue(const QVariant& value) {
  value_ = shortcut::shortcutOrNil(value);
  setAccessibleDescription(shortcut::displayText(value_));
  update();
}

// A required bit must also be in the allowed set, or no combination with modifiers can pass. The
// value already held is not checked again.
void ShortcutRecorder::setAllowedModifierFlags(qint64 allowed, qint64 required, bool allowsEmpty) {
  allowed_ = allowed;
  required_ = required;
  allowsEmpty_ = allowsEmpty;
}

// With Shift and Ctrl allowed and Ctrl required, Ctrl+Shift passes, Shift alone lacks the required
// bit and Ctrl+Alt has a forbidden one. A bare key is decided by allowsEmpty_ alone, before
// required_ is looked at.
bool ShortcutRecorder::modifiersAccepted(qint64 flags) const {
  flags &= shortcut::kDeviceIndependentMask;
  if (flags == 0) return allowsEmpty_;
  if (flags & ~allowed_) return false;
  return (flags & required_) == required_;
}

// A second call during a recording answers true without asking the delegate again.
bool ShortcutRecorder::beginRecording() {
  if (recording_) return true;
  if (!isEnabled()) return false;
  const QVariant self = QVariant::fromValue<QObject*>(this);
  if (delegate_ && tv::responds(delegate_, "shortcutRecorderShouldBeginRecording:") &&
      !tv::perform(delegate_, "shortcutRecorderShouldBeginRecording:", {self}).toBool())
    return false;
  recording_ = true;
  setFocus(Qt::OtherFocusReason);
  // All keys come here while recording, a combination already grabbed as a
  // global shortcut included.
  if (isVisible() && QGuiApplication::platformName() == QLatin1String("xcb")) grabKeyboard();
  update();
  return true;
}

// Releases the keyboard only if this widget holds the grab, so a grab taken by another widget
// survives.
void ShortcutRecorder::stopRecording() {
  if (!recording_) return;
  recording_ = false;
  if (QWidget::keyboardGrabber() == this) releaseKeyboard();
  update();
}

// The flag and the grab are cleared before anyone is told, so the delegate may start a new
// recording from its callback. There is no check for a running recording: the clear button uses
// this path while idle and still has the end reported.
void ShortcutRecorder::endRecording() {
  stopRecording();
  tv::perform(delegate_, "shortcutRecorderDidEndRecording:", {QVariant::fromValue<QObject*>(this)});
  emit recordingEnded();
}

void ShortcutRecorder::clearAndEndRecording() {
  setObjectValue(QVariant());
  endRecording();
}

// Answers false only when idle or when the press yields no value; a refused combination beeps,
// counts as taken and leaves the recording running.
bool ShortcutRecorder::recordKeyEvent(const QKeyEvent& event) {
  if (!recording_) return false;
  const qint64 flags = shortcut::flagsForModifiers(event.modifiers());
  // Escape, Backspace and Delete have their special meaning only without modifiers; with one held
  // they go on as candidates for recording.
  if (flags == 0 && event.key() == Qt::Key_Escape) {
    endRecording();
    return true;
  }
  if (flags == 0 && (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete)) {
    clearAndEndRecording();
    return true;
  }
  const QVariant value = shortcut::valueForKeyEvent(event);
  if (!value.isValid()) return false;  // a lone modifier: keep waiting
  // The delegate sees only values whose modifiers passed, and the validator only those the
  // delegate let through.
  if (!modifiersAccepted(flags)) {
    QApplication::beep();
    return true;
  }
  const QVariant self = QVariant::fromValue<QObject*>(this);
  if (delegate_ && tv::responds(delegate_, "shortcutRecorderCanRecordShortcut:") &&
      !tv::perform(delegate_, "shortcutRecorderCanRecordShortcut:", {self, value}).toBool()) {
    QApplication::beep();
    return true;
  }
  if (validator_ && !validator_->isShortcutValid(value)) {
    QApplication::beep();
    return true;
  }
  setObjectValue(value);
  endRecording();
  return true;
}

// At the hinted size of 160 by 22 the side is 16 and the left edge 160 - 16 - 4 = 140. Painting
// and hit testing share this rectangle.
QRect ShortcutRecorder::clearButtonRect() const {
  const int side = height() - 6;
  return QRect(width() - side - 4, 3, side, side);
}

void ShortcutRecorder::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled() || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // The same condition under which paintEvent draws the button, so a click there counts only while
  // it is visible.
  if (!recording_ && value_.isValid() && clearButtonRect().contains(event->position().toPoint())) {
    clearAndEndRecording();
    return;
  }
  if (recording_)
    endRecording();
  else
    beginRecording();
}

// While recording, no press reaches QWidget, so none travels on to a parent.
void ShortcutRecorder::keyPressEvent(QKeyEvent* event) {
  if (recording_ && recordKeyEvent(*event)) return;
  if (recording_) return;  // a lone modifier
  if (!recording_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && event->modifiers() == 0) {
    beginRecording();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ShortcutRecorder::focusOutEvent(QFocusEvent* event) {
  // A grab moves no focus; only a real loss ends the recording.
  if (recording_ && QWidget::keyboardGrabber() != this) endRecording();
  QWidget::focusOutEvent(event);
}

// Disabling a parent also arrives here. Without this the disabled control would stay in recording
// and could keep its keyboard grab.
void ShortcutRecorder::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && !isEnabled() && recording_) endRecording();
  QWidget::changeEvent(event);
}

void ShortcutRecorder::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();
  const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
  // The half-pixel inset centres the 1-pixel rim on whole pixels; half the height as radius makes
  // the ends round.
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = frame.height() / 2;
  // Its rim reads on the window, as the style's controls do.
  p.setPen(QPen(recording_ ? pal.color(group, QPalette::Highlight) : Appearance::rimColor(pal, group), 1));
  p.setBrush(pal.color(group, QPalette::Base));
  p.drawRoundedRect(frame, radius, radius);

  QString text;
  QColor colour = pal.color(group, QPalette::Text);
  if (recording_) {
    text = tr("Type Shortcut");
    colour = pal.color(group, QPalette::PlaceholderText);
  } else if (value_.isValid()) {
    text = shortcut::displayText(value_);
  } else {
    text = tr("Record Shortcut");
    colour = pal.color(group, QPalette::PlaceholderText);
  }
  QRect textRect = rect().adjusted(8, 0, -8, 0);
  // The text area is shortened to end before the button, so long text is elided instead of running
  // under it.
  if (!recording_ && value_.isValid()) {
    const QRect clear = clearButtonRect();
    textRect.setRight(clear.left() - 2);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.color(group, QPalette::Mid));
    p.drawEllipse(clear);
    p.setPen(QPen(pal.color(group, QPalette::Base), 1.5));
    const QRectF cross = QRectF(clear).adjusted(clear.width() * 0.32, clear.height() * 0.32, -clear.width() * 0.32,
                                                -clear.height() * 0.32);
    p.drawLine(cross.topLeft(), cross.bottomRight());
    p.drawLine(cross.topRight(), cross.bottomLeft());
  }
  p.setPen(colour);
  p.drawText(textRect, Qt::AlignCenter, fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
}

}  // namespace tv
