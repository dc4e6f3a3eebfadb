/*
 * Declares the views that make up a window title bar painted by the application itself.
 * JNQWindowTitleBar takes a window mode and a status and points to a JNQTitleBarButtonArea, which
 * accepts the same two values and refers to three JNQWindowButton objects, each with a type and
 * status of its own. JNQTitleBarButtonAreaRight refers to two image buttons and takes key-state
 * and background-style changes that bear on their tint. Bar and button area each store mode and
 * status separately, so the two copies agree only while changes reach both.
 */
#pragma once
// The module window's own title bar: traffic lights on the left (hidden for the
// drop-down panel), a preferences button and a float-on-top anchor on the right,
// tinted to the window's colour and key state.
#include <QPointer>
#include <memory>

#include "platform/gui/Button.h"
#include "platform/gui/Image.h"
#include "platform/gui/View.h"

class VKMColor;
class JNQTitleBarButtonArea;

// One traffic-light button: 0 close, 1 minimise, 2 zoom. Status 0 inactive (grey
// disc), 1 active (coloured), 2 hover (coloured with its glyph), 3 pressed and
// dragged inside.
class JNQWindowButton : public tv::Button {
  Q_OBJECT
 public:
  static constexpr int Size = 14;
  explicit JNQWindowButton(QWidget* parent = nullptr);
  // Declared here because VKMColor is only forward-declared: the unique_ptr to it can be destroyed
  // only where the full type is known.
  ~JNQWindowButton() override;

  Q_INVOKABLE void initColor();
  // Lent to the caller: the button keeps ownership, and the pointer is null as long as
  // colorObject_ is empty.
  VKMColor* colorObject() const { return colorObject_.get(); }
  qint32 type() const { return type_; }
  void setType(qint32 type);
  qint32 status() const { return status_; }
  void setStatus(qint32 status);
  bool altKeyPressed() const { return altKeyPressed_; }
  void setAltKeyPressed(bool pressed);

  Q_INVOKABLE void closing(QObject* sender = nullptr);
  Q_INVOKABLE void miniature(QObject* sender = nullptr);
  Q_INVOKABLE void zoomButtonAction(QObject* sender = nullptr);

  void drawCloseButton(tv::Painter& painter);
  void drawMinimizeButton(tv::Painter& painter);
  void drawZoomButton(tv::Painter& painter);
  void drawInactiveButton(tv::Painter& painter);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The buttons act only while the window's content is visible at all.
  bool contentVisible() const;
  void drawDisc(tv::Painter& painter, const QColor& ring, const QColor& fill);

  std::unique_ptr<VKMColor> colorObject_;
  bool altKeyPressed_ = false;
  qint32 status_ = 0;
  // Starts outside 0 to 2, so it names none of the three kinds until a type is set.
  qint32 type_ = -1;
};

// Hover, drag and window status are kept here once for the group, while each button keeps its own
// drawing status; updateButtonStatus takes one status and names no button.
class JNQTitleBarButtonArea : public tv::View {
  Q_OBJECT
 public:
  explicit JNQTitleBarButtonArea(QWidget* parent = nullptr);
  ~JNQTitleBarButtonArea() override;

  Q_INVOKABLE void awakeFromNib();
  void updateTrackingAreas();
  void mouseEntered();
  void mouseExited();
  void goMiniature();
  void mainWindowChanged();
  void updateTrafficLightsColor();
  void updateButtonStatus(qint32 status);
  Q_INVOKABLE void updateTitleBarStatus(qint64 status);
  void setWindowMode(qint64 mode);
  qint64 windowMode() const { return windowMode_; }

  bool isMouseInTrafficLightArea() const { return isMouseInTrafficLightArea_; }
  qint32 theWindowStatus() const { return theWindowStatus_; }

  // Plain pointers, null at first; unlike watchedWindow_ they are not cleared when a button is
  // destroyed.
  JNQWindowButton* closeButton = nullptr;
  JNQWindowButton* minimizeButton = nullptr;
  JNQWindowButton* zoomButton = nullptr;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Qt calls this with events of the objects it is installed on, before they get them; returning
  // true keeps an event from its target.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool isMouseInTrafficLightArea_ = false;
  bool isMouseDragging_ = false;
  qint32 theWindowStatus_ = 0;
  qint64 windowMode_ = 0;
  // Turns null by itself when the window is destroyed, so test it before use.
  QPointer<QWidget> watchedWindow_;
};

// A title-bar button drawn from its image (the alternate one while pressed or on).
class JNQTitleBarImageButton : public tv::Button {
  Q_OBJECT
 public:
  explicit JNQTitleBarImageButton(QWidget* parent = nullptr);
  tv::Image image() const { return image_; }
  void setImage(const tv::Image& image);
  tv::Image alternateImage() const { return alternate_; }
  void setAlternateImage(const tv::Image& image);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  tv::Image image_;
  tv::Image alternate_;
};

class JNQTitleBarButtonAreaRight : public tv::View {
  Q_OBJECT
 public:
  explicit JNQTitleBarButtonAreaRight(QWidget* parent = nullptr);
  // Out of line for the same reason as the traffic-light button's: colorObject_ holds a
  // forward-declared type.
  ~JNQTitleBarButtonAreaRight() override;

  Q_INVOKABLE void awakeFromNib();
  void windowDidBecomeKey();
  void windowDidResignKey();
  void setWindowBackgroundStyle(qint64 style);
  qint64 windowBackgroundStyle() const { return windowBackgroundStyle_; }
  void updateButtonColorAsPerWindowBackground() { updateButtonColorAsPer(1); }
  void updateButtonColorAsPerWindowInactive() { updateButtonColorAsPer(0); }
  // Takes 1 for the window-background tint and 0 for the inactive one, as the two wrappers above
  // pass it.
  void updateButtonColorAsPer(qint64 active);
  VKMColor* colorObject() const { return colorObject_.get(); }
  // The two pictures, drawn here: "picto_prefs" and "picto_anchor".
  static tv::Image pictoImage(const QString& name);

  JNQTitleBarImageButton* prefsButton = nullptr;
  JNQTitleBarImageButton* anchorButton = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<VKMColor> colorObject_;
  qint64 windowBackgroundStyle_ = 1;
  // Starts at -1, which is neither of the values the wrappers pass.
  qint64 lastTint_ = -1;
  QPointer<QWidget> watchedWindow_;
};

class JNQWindowTitleBar : public tv::View {
  Q_OBJECT
 public:
  static constexpr double Height = 28.0;
  explicit JNQWindowTitleBar(QWidget* parent = nullptr);

  // Keeps the bar at the top of its superview.
  void setFrame(const QRectF& frame) override;
  void setWindowMode(qint64 mode);
  qint64 windowMode() const { return windowMode_; }
  Q_INVOKABLE void updateTitleBarStatus(qint64 status);
  qint32 theWindowStatus() const { return theWindowStatus_; }
  QString title() const { return title_; }
  // Only stores the text; no repaint is requested here.
  void setTitle(const QString& title) { title_ = title; }
  // Null before an area is set and again once that area is destroyed, so callers must check.
  JNQTitleBarButtonArea* trafficLightArea() const { return trafficLightArea_; }
  // Stores the pointer without taking ownership, and does not hand on a mode or status the bar
  // already has.
  void setTrafficLightArea(JNQTitleBarButtonArea* area) { trafficLightArea_ = area; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  qint32 theWindowStatus_ = 0;
  QString title_;
  QPointer<JNQTitleBarButtonArea> trafficLightArea_;
  qint64 windowMode_ = 0;
  bool watching_ = false;
};
