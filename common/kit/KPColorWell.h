#pragma once
// The colour-picking control of the preference panes: a swatch that opens a
// popover with a grid of presets, and beside it a button with a colour wheel
// that opens the shared colour panel (Qt's colour dialog, one per process),
// which the well then follows until the panel closes. Colours can be dragged
// out of the well and dropped onto it. Every setColor sends the action to the
// target (by name, with the well as argument) and closes the preset popover.
//
// The owner sets the size type, then calls initcontrol, applies its stored
// colours, and only then sets target and action.
#include "common/kit/KPColorGridView.h"
#include "common/kit/KPColorWellDelegate.h"
#include "common/kit/YRBezierPath.h"
#include "platform/gui/Image.h"
#include "platform/gui/View.h"

#include <QColor>
#include <QMetaObject>
#include <QPointer>
#include <optional>

class QColorDialog;
class QMimeData;

class KPColorWell : public tv::View {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
 public:
  enum class Area { None, Swatch, Button };
  static constexpr int kDragOperationNone = 0;
  static constexpr int kDragOperationCopy = 1;
  static constexpr int kDragOperationMove = 16;

  explicit KPColorWell(QWidget* parent = nullptr);
  explicit KPColorWell(const QRectF& frame, QWidget* parent = nullptr);
  ~KPColorWell() override;

  Q_INVOKABLE void awakeFromNib() {}
  Q_INVOKABLE void initcontrol();

  QColor color() const { return color_; }
  // Ignored for an invalid colour.
  void setColor(const QColor& color);

  quint64 sizeType() const { return sizeType_; }
  void setSizeType(quint64 type);
  bool isShowAlpha() const { return isShowAlpha_; }
  void setIsShowAlpha(bool show) { isShowAlpha_ = show; }
  KPColorWellDelegate* delegate() const;
  // A delegate without a parent QObject is owned by the well.
  void setDelegate(KPColorWellDelegate* delegate);

  QObject* target() const { return target_; }
  void setTarget(QObject* target) { target_ = target; }
  QByteArray action() const { return action_; }
  void setAction(const QByteArray& selector) { action_ = selector; }

  bool shouldDrawMouseOverIndicator() const { return shouldDrawMouseOverIndicator_; }
  bool shouldDrawDarkerButtonRegion() const { return shouldDrawDarkerButtonRegion_; }
  bool shouldDrawButtonRegionWithSelectedColor() const { return shouldDrawButtonRegionWithSelectedColor_; }
  bool shouldDrawFocusRing() const { return shouldDrawFocusRing_; }
  KPColorGridView* colorGridView() const { return colorGridView_; }
  QWidget* popover() const { return popover_; }
  bool isPopoverShown() const;

  QSizeF intrinsicContentSize() const;
  QSize sizeHint() const override;
  QRectF controlColorSwatchFrame() const;
  QRectF controlButtonFrame() const;
  QRectF mouseOverIndicatorFrame() const;
  // The tool tip over a point (y-up); empty outside both parts.
  QString toolTipAt(const QPointF& point) const;

  // One swatch of the preset grid: black, a white lower-right triangle, then
  // the colour over both, so translucency shows.
  static void drawColorSwatchWithFrame(tv::Painter& painter, const QRectF& rect, const QColor& color,
                                       bool shouldDrawBorder);
  // The shared colour panel, made on first use.
  static QColorDialog* sharedColorPanel();
  // Where the framework's own resources are.
  static QString frameworkResourcesDir();

  // Pointer tracking and clicks, in y-up view coordinates.
  void mouseEntered(Area area);
  void mouseExited(Area area);
  void mouseUp(const QPointF& point);
  void handleMouseUpInColorRect();
  void handleMouseUpInButtonRect();
  void handleWindowWillCloseNotification();

  // Dropping colours in.
  int draggingEntered(const QMimeData* data, QObject* source);
  bool prepareForDragOperation(const QMimeData* data) const;
  bool performDragOperation(const QMimeData* data);
  int draggingSourceOperationMask() const { return kDragOperationCopy | kDragOperationMove; }

 signals:
  void colorChanged();

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;
  void drawControlColorSwatch(tv::Painter& painter);
  void drawControlButton(tv::Painter& painter);
  void drawControlOuterBorder(tv::Painter& painter);
  void drawSeparatorLine(tv::Painter& painter);
  void drawInternalFocusRingIndicator(tv::Painter& painter);
  void drawMouseOverIndicator(tv::Painter& painter);
  void drawMouseOverIndicatorChevron(tv::Painter& painter);

  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  double radius() const { return sizeType_ == 1 ? 3 : 4; }
  double imageInset() const { return sizeType_ == 1 ? 2 : 3; }
  YRBezierPath generateControlColorSwatchPath() const;
  YRBezierPath controlColorSwatchLowerTrianglePath() const;
  YRBezierPath generatedButtonPath() const;
  tv::BezierPath generateControlOuterBorderPath() const;
  void observeColorPanel(QColorDialog* panel);
  void stopObservingColorPanel();
  void startDrag();
  Area areaAt(const QPointF& point) const;
  QPointF yUp(const QPointF& qtPoint) const { return QPointF(qtPoint.x(), height() - qtPoint.y()); }

  bool isShowAlpha_ = false;
  bool shouldDrawMouseOverIndicator_ = false;
  bool shouldDrawDarkerButtonRegion_ = false;
  bool shouldDrawButtonRegionWithSelectedColor_ = false;
  bool shouldDrawFocusRing_ = false;
  QColor color_;
  QPointer<QObject> delegateObject_;
  KPColorWellDelegate* delegate_ = nullptr;
  quint64 sizeType_ = 0;
  std::optional<YRBezierPath> controlColorSwatchPath_;
  std::optional<YRBezierPath> controlButtonPath_;
  std::optional<tv::BezierPath> controlOuterBorderPath_;
  QPointer<KPColorGridView> colorGridView_;
  QPointer<QWidget> popover_;
  QPointer<QObject> target_;
  QByteArray action_;
  QMetaObject::Connection panelColor_;
  QMetaObject::Connection panelClose_;
  Area hovered_ = Area::None;
  std::optional<QPointF> pressedAt_;
  tv::Image wheel_;
};
