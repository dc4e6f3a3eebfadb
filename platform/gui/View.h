#pragma once
// The view base class: a QWidget whose frame is in points in its superview's
// y-up coordinates (origin at the superview's bottom left) and which draws in
// y-up coordinates through a Painter. Frames may have fractions; the widget's
// geometry is the frame's edges rounded to whole points. A view keeps its
// distance from the superview's bottom edge when the superview's height changes.
#include "platform/gui/Painter.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QWidget>
#include <functional>

namespace tv {

class View : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QRectF frame READ frame WRITE setFrame)
  Q_PROPERTY(double alphaValue READ alphaValue WRITE setAlphaValue)

 public:
  explicit View(QWidget* parent = nullptr);
  explicit View(const QRectF& frame, QWidget* parent = nullptr);

  QRectF frame() const { return frame_; }
  // Every frame change of the view goes through here, whoever moves it.
  virtual void setFrame(const QRectF& frame);
  void setFrameSize(const QSizeF& size) { setFrame(QRectF(frame_.topLeft(), size)); }
  void setFrameOrigin(const QPointF& origin) { setFrame(QRectF(origin, frame_.size())); }
  QRectF bounds() const { return QRectF(QPointF(0, 0), frame_.size()); }

  // The y-up frame of any widget in its parent, and setting it.
  static QRectF frameOf(const QWidget* widget);
  static void setFrameOf(QWidget* widget, const QRectF& frame);
  // Moves or resizes a widget; nothing happens when the value is unchanged.
  static void setFrameOriginOf(QWidget* widget, const QPointF& origin);
  static void setFrameSizeOf(QWidget* widget, const QSizeF& size);

  void addSubview(QWidget* subview);
  // Detaches from the superview; the caller owns the view afterwards.
  void removeFromSuperview();
  QWidget* superview() const { return parentWidget(); }
  QList<QWidget*> subviews() const { return subviewsOf(this); }
  static QList<QWidget*> subviewsOf(const QWidget* widget);

  // The window that shows the widget (its top-level widget, which stands for the
  // window's content view), or null when the widget is in no window: a
  // parentless widget that was never made a window.
  static QWidget* windowOf(const QWidget* widget);
  QWidget* hostWindow() const { return windowOf(this); }
  // Whether the widget's window is on screen: shown and not minimised. Qt
  // counts a minimised window as visible, though nothing of it can be seen.
  static bool isWindowOnScreen(const QWidget* widget);

  // A point of this view's y-up coordinates in `to`'s y-up coordinates (its
  // window's when `to` is null).
  QPointF convertPoint(const QPointF& point, const QWidget* to) const;
  static QPointF convertPointOf(const QWidget* from, const QPointF& point, const QWidget* to);

  virtual void setNeedsDisplay(bool needs) {
    if (needs) update();
  }
  bool needsLayout() const { return needsLayout_; }
  void setNeedsLayout(bool needs);
  // Runs layout() where needed, top down.
  void layoutSubtreeIfNeeded();
  // Places the subviews that have constraints (LayoutConstraint).
  virtual void layout();

  double alphaValue() const { return alpha_; }
  void setAlphaValue(double alpha);

  // Accessibility: the element's role and label.
  void setAccessibilityElement(const QString& role, const QString& label);

 signals:
  // The frame's size changed, at once, shown or not: Qt tells a hidden
  // widget of its resize only as it shows, after its superview may have
  // laid it out again at its old size.
  void frameSizeChanged();

 protected:
  // Draws the view; the painter is set up in the view's y-up coordinates.
  virtual void drawRect(Painter& painter, const QRectF& dirtyRect);
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void applyGeometry();
  void placeSubviews();
  void syncFromGeometry();

  QRectF frame_;
  QRect applied_;
  bool applying_ = false;
  bool needsLayout_ = false;
  bool layoutQueued_ = false;
  double alpha_ = 1.0;
};

// Renders a widget and its children offscreen at `scale` pixels per point (0:
// the widget's device pixel ratio, which follows QT_SCALE_FACTOR). The image's
// device pixel ratio is the scale.
QImage renderToImage(QWidget* widget, double scale = 0);
// The same into `image`, reusing its pixels when the size matches.
void renderToImage(QWidget* widget, QImage& image, double scale);

// Localised labels of the main bundle; the bundle layer installs the lookup.
// Without one a key comes back unchanged.
void setMainBundleLocalizer(std::function<QString(const QString& key, const QString& table)> localizer);
QString mainBundleLocalizedString(const QString& key, const QString& table = QStringLiteral("Localizable"));

}  // namespace tv
