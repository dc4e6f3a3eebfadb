#pragma once
// Hosts the combined item's module views in a window that never reaches the
// screen and renders them into an image on a repeating timer, at the modules'
// refresh interval (`vkm::refreshPeriod`, the stored `vkmSlideInterval` in
// force), and at once when the layout changes. A tray holds images, not live
// views, so every combined item is drawn this way here. A rendering marks the
// image due; it is drawn when the item's image is.
//
// The window is "shown" without ever being mapped, so the module views get
// their move and resize events at once (the combined view lays out on them);
// the repaints they ask for are dropped, since only the timer's rendering is
// ever seen.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>

#include "platform/core/Clock.h"
#include "platform/gui/View.h"

// The window: the top level that holds `cview`. It answers the appearance the
// menu bar has, which the module views read while drawing.
class VKMOffScreenWindow : public tv::View {
  Q_OBJECT
 public:
  VKMOffScreenWindow();
  Q_INVOKABLE QString effectiveAppearance() const { return appearance_; }
  void setAppearance(const QString& name) { appearance_ = name; }

 protected:
  bool event(QEvent* event) override;

 private:
  QString appearance_;
};

class VKMOffScreenRenderer : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isActive READ isActive WRITE setIsActive)
  Q_PROPERTY(float timerInterval READ timerInterval WRITE setTimerInterval)
  Q_PROPERTY(QImage image READ image)
  Q_PROPERTY(QObject* delegate READ delegate WRITE setDelegate)

 public:
  VKMOffScreenRenderer();
  ~VKMOffScreenRenderer() override;

  bool isActive() const { return isActive_; }
  // YES re-reads the interval and starts the timer; NO stops it.
  void setIsActive(bool active);
  // Re-reads `vkmSlideInterval` and restarts the timer; an interval change
  // reaches it only while active.
  Q_INVOKABLE void timerChanged();
  float timerInterval() const { return timerInterval_; }
  void setTimerInterval(float seconds);
  void startTimer();
  void endTimer();
  bool isTimerRunning() const { return offscreenTimer_.has_value(); }

  // One rendering (the timer's action), and one at once (after a layout).
  // A rendering tells the delegate (`updateRendering`) that the image is due
  // again; it is drawn when next asked for, since nothing may show it (a tray
  // that gives each module a square of its own draws the views itself). The
  // timer's rendering is left out when a sample was rendered since its last
  // tick: it would draw the same views again.
  Q_INVOKABLE void updateModuleFromTimer();
  Q_INVOKABLE void updateImage();
  // One rendering in the next pass of the event loop, however often asked
  // meanwhile, while active: a module's views took a new sample.
  void scheduleRender();
  // The host view's current drawing, at `renderScale` pixels per point.
  QImage imageRepresentation();
  // The last rendering's image, drawn now if it is due.
  QImage image();
  // How often the host view was drawn into an image.
  int drawings() const { return drawings_; }

  // Pixels per point of the rendering: the sharpest scale the item is shown at.
  double renderScale() const { return renderScale_; }
  void setRenderScale(double scale);

  void addSubview(QWidget* view);
  // The subviews of the window's content view.
  QList<QWidget*> subviews() const;
  // The host view of the module views.
  tv::View* contentView() const { return cview_; }
  tv::View* offscreenWindow() const { return offscreenWindow_; }
  // The window becomes r's width and 22 points high; the host view follows.
  void setFrame(const QRectF& r);
  void setEffectiveAppearance(const QString& appearance);
  // Moves the host view back into the window (after a drag showed it elsewhere).
  Q_INVOKABLE void putCViewToOffScreenRenderer();
  // The delegate's operation of this name is the one that counts.
  Q_INVOKABLE void updateRendering() {}

  QObject* delegate() const { return delegate_; }
  void setDelegate(QObject* delegate) { delegate_ = delegate; }

 private:
  void render();

  QPointer<VKMOffScreenWindow> offscreenWindow_;
  std::optional<tv::Clock::TimerId> offscreenTimer_;
  QPointer<tv::View> cview_;
  bool isActive_ = false;
  float timerInterval_ = 0;
  QImage image_;
  bool due_ = false;
  bool sampleSinceTick_ = false;
  int drawings_ = 0;
  QImage spare_;  // the buffer the next rendering goes into
  QPointer<QObject> delegate_;
  double renderScale_ = 2.0;
  bool renderPending_ = false;
};
