#pragma once
// The combined window's content: one container per combined module (title
// strip over the module's panel), stacked in a scroll view in the user's order.
// Dragging a container up or down reorders the modules; the order is stored
// under "com.brantholm.combinedwindow.ordering", bottom module first.
//
// The view is as tall as its stack: the window grows with it up to the height
// of the screen, and beyond that the window keeps that height (it caps its
// content) and the stack scrolls.
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <memory>

#include "app/core/VKMViewAnimationObject.h"
#include "app/core/VKMWindowViewModuleContainer.h"
#include "common/kit/VKMCombinedScrollView.h"
#include "platform/gui/LayoutConstraint.h"
#include "platform/gui/View.h"

class VKMCombinedWindowView : public tv::View {
  Q_OBJECT
  // Module id to the module's container; set whole by the status-item controller.
  Q_PROPERTY(QVariantMap combinedWindowViews READ combinedWindowViews WRITE setCombinedWindowViews)
  // Module id to the module's utility menu; the controller builds the window's menu from it.
  Q_PROPERTY(QVariantMap combinedMenuPreferences READ combinedMenuPreferences WRITE setCombinedMenuPreferences)
  // The module ids in the order a start loads them: a module that comes
  // while running takes the place the next start gives it (VKMModuleOrder).
  Q_PROPERTY(QStringList moduleOrder READ moduleOrder WRITE setModuleOrder)

 public:
  static constexpr const char* OrderingKey = "com.brantholm.combinedwindow.ordering";
  static constexpr double AnimationDuration = 0.2;
  // Scroller knob styles and the overlay scroller style.
  enum KnobStyle {
    KnobDefault = VKMCombinedScrollView::KnobDefault,
    KnobDark = VKMCombinedScrollView::KnobDark,
    KnobLight = VKMCombinedScrollView::KnobLight
  };
  static constexpr qint64 OverlayScrollerStyle = VKMCombinedScrollView::OverlayScrollerStyle;

  VKMCombinedWindowView();
  explicit VKMCombinedWindowView(const QRectF& frame, QWidget* parent = nullptr);
  ~VKMCombinedWindowView() override;

  QVariantMap combinedWindowViews() const;
  void setCombinedWindowViews(const QVariantMap& views);
  QVariantMap combinedMenuPreferences() const { return combinedMenuPreferences_; }
  void setCombinedMenuPreferences(const QVariantMap& menus) { combinedMenuPreferences_ = menus; }

  // After the status-item controller added a module's container.
  Q_INVOKABLE void identifiersUpdated();
  Q_INVOKABLE void removeBundleIdentifier(const QString& bundleIdentifier);
  void reOrderViewsIsAnimated(bool animated);
  // The shown order, top module first: the stored order reversed, ids with a container only.
  QStringList activeViewsOrder() const;
  void reOrderViewsWhileDragging();

  // The drag, in the stack's y-up points (mouseLocation).
  void mouseDown(const QPointF& point);
  void mouseDragged(const QPointF& point);
  void mouseUp();
  // A point of this view (Qt's coordinates) in the stack's y-up points, right
  // however far the stack is scrolled.
  QPointF mouseLocation(const QPointF& qtPoint) const;
  void viewtoDragHighlightStart();
  void viewtoDragHighlightStop();

  QStringList getViewsOrderDefaults() const;
  void saveViewsOrderDefaults();

  Q_INVOKABLE void windowDidOpen(const QVariant& object);
  Q_INVOKABLE void backgroundColorIntegerDidChanged(const QVariant& object);
  void setWindowBackgroundStyle(qint64 style);
  void updateScrollStyle();

  // State.
  QStringList viewOrderArray() const { return viewOrderArray_; }
  QStringList moduleOrder() const { return moduleOrder_; }
  void setModuleOrder(const QStringList& loaded) { moduleOrder_ = loaded; }
  VKMCombinedScrollView* scrollView() const { return scrollView_; }
  tv::View* contentCombinedView() const { return contentCombinedView_; }
  QWidget* viewToDrag() const { return viewToDrag_; }
  QString itemDragged() const { return itemDragged_; }
  tv::LayoutConstraint* dragTopConstraint() const { return dragTopConstraint_; }
  qint64 windowBackgroundStyle() const { return windowBackgroundStyle_; }
  qint64 scrollerKnobStyle() const { return scrollerKnobStyle_; }
  qint64 scrollerStyle() const { return scrollerStyle_; }
  // The height of the stacked containers.
  double stackHeight() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // A container whose panel changed its own height re-sizes the stack.
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void create();
  void dropStackConstraints();
  // The stack's height and width, and this view's (the window follows it).
  void updateSizes();
  void applyScrollerLook();
  VKMWindowViewModuleContainer* container(const QString& id) const;

  QPointer<QWidget> viewToDrag_;
  QPointF dragPointOrigin_;
  float originalDragTopConstant_ = 0;
  QPointer<tv::LayoutConstraint> dragTopConstraint_;
  QString itemDragged_;
  QStringList viewOrderArray_;     // bottom module first
  QStringList moduleOrder_;
  QStringList activeViewsOrder_;   // top module first, with containers only
  std::unique_ptr<VKMViewAnimationObject> animationObject_;
  QPointer<VKMCombinedScrollView> scrollView_;
  QPointer<tv::View> contentCombinedView_;
  QList<QPointer<tv::LayoutConstraint>> modulesViewDynamicContstraints_;
  // While dragging, the stack keeps the height it had when the drag began.
  bool draggingHeightActive_ = false;
  double draggingHeight_ = 0;
  QHash<QString, float> topConstantToCompareWhileReodering_;
  QMap<QString, QPointer<VKMWindowViewModuleContainer>> combinedWindowViews_;
  QHash<QString, double> naturalWidths_;  // each container's width as it came
  bool sizing_ = false;
  QVariantMap combinedMenuPreferences_;
  qint64 windowBackgroundStyle_ = 0;
  qint64 scrollerKnobStyle_ = KnobDefault;
  qint64 scrollerStyle_ = 0;
};
