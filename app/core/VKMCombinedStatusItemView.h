#pragma once
// The content of the combined status item: the menu-bar views of the combined
// modules side by side in the user's order, a gap between two shown views that
// follows the spacing setting, the application's pictogram when every module
// is kept out of the menu bar, and its own removal when no module is left.
//
// The module views live in the off-screen renderer's window; the item shows
// the image the renderer makes of them. Shift-dragging a module (where the
// item receives the pointer: the strip window, not a tray) brings the views
// into this view for the drag, reorders them and stores the order under
// "com.brantholm.combinedwindow.statusiemordering" after every step.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <memory>

#include "app/core/VKMDefaultIconView.h"
#include "app/core/VKMOffScreenRenderer.h"
#include "app/core/VKMViewAnimationObject.h"
#include "common/kit/VKMColor.h"
#include "platform/gui/View.h"

class VKMCombinedStatusItemView : public tv::View {
  Q_OBJECT
  // Module id to the module's menu-bar view; set whole by the status-item controller.
  Q_PROPERTY(QVariantMap statusItemViews READ statusItemViews WRITE setStatusItemViews)
  Q_PROPERTY(QObject* delegate READ delegate WRITE setDelegate)
  Q_PROPERTY(QColor iconColor READ iconColor WRITE setIconColor)
  // The module ids in the order a start loads them: a module that comes
  // while running takes the place the next start gives it (VKMModuleOrder).
  Q_PROPERTY(QStringList moduleOrder READ moduleOrder WRITE setModuleOrder)

 public:
  static constexpr const char* OrderingKey = "com.brantholm.combinedwindow.statusiemordering";
  // The gap between two shown views at the spacing factor 100, and while dragging.
  static constexpr double ItemSpacing = 16.0;

  VKMCombinedStatusItemView();
  explicit VKMCombinedStatusItemView(const QRectF& frame, QWidget* parent = nullptr);
  ~VKMCombinedStatusItemView() override;

  // After the status-item controller added a view to `statusItemViews`.
  Q_INVOKABLE void identifiersUpdated();
  Q_INVOKABLE void removeBundleIdentifier(const QString& bundleIdentifier);
  // Lay out again.
  Q_INVOKABLE void updateChangeFromSettings();
  Q_INVOKABLE void reOrderViews();
  // The ids of the order whose module is shown in the menu bar.
  Q_INVOKABLE QStringList viewOrderArrayVisible() const;
  // The tool tip of the module view at a point of this view (points from the
  // top left); the strip window asks for it by name.
  Q_INVOKABLE QString toolTipAt(const QPointF& point) const;
  bool isStatusItemShowInMenubar(const QString& bundleIdentifier) const;
  void removeCombo();
  // The object that hosts the module views: the renderer, or this view.
  QObject* renderer();
  // The renderer made a new image.
  Q_INVOKABLE void updateRendering();
  void updateRenderActiveStatus();
  void prepareIconViewImage();
  void bindVariables();
  void registerObserver();
  Q_INVOKABLE void updateCombinedSpacing(const QVariant& object);
  // A module view moved or changed its size.
  void viewFrameChanged(QWidget* view);
  void viewDidMoveToWindow();

  // The drag, in this view's y-up points; `modifiers` of the press.
  void mouseDown(const QPointF& point, Qt::KeyboardModifiers modifiers);
  void mouseDragged(const QPointF& point);
  void mouseUp();
  void reOrderViewsWhileDragging();
  void replaceImageByViews();
  void replaceViewsByImage();
  QStringList getViewsOrderDefaults() const;
  void saveViewsOrderDefaults();
  float menubarHeight() const { return 22.0f; }

  QVariantMap statusItemViews() const;
  void setStatusItemViews(const QVariantMap& views);
  QObject* delegate() const { return delegate_; }
  void setDelegate(QObject* delegate) { delegate_ = delegate; }
  QColor iconColor() const { return iconColor_; }
  // Runs when the colour object's status icon colour changes; the value is not used.
  void setIconColor(const QColor& colour);

  // State.
  bool isRendererActive() const { return isRendererActive_; }
  VKMOffScreenRenderer* offscreenRenderer() const { return offscreenRenderer_.get(); }
  VKMColor* colorObject() const { return colorObject_.get(); }
  QStringList viewOrderArray() const { return viewOrderArray_; }
  QStringList moduleOrder() const { return moduleOrder_; }
  void setModuleOrder(const QStringList& loaded) { moduleOrder_ = loaded; }
  double itemSpacingCoeff() const { return itemSpacingCoeff_; }
  bool isImageVisible() const { return isImageVisible_; }
  QImage combImage() const { return combImage_; }
  VKMDefaultIconView* vkmIconImageView() const { return vkmIconImageView_; }
  VKMViewAnimationObject* animationObject() const { return animationObject_.get(); }
  QWidget* viewToDrag() const { return viewToDrag_; }
  QString itemDragged() const { return itemDragged_; }
  // The view the module views are in: the renderer's content view, or this one.
  QWidget* hostView() const;

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void create();
  QVariantMap moduleStatus() const;
  static bool showsInMenubar(const QVariantMap& status, const QString& bundleIdentifier);
  QStringList visibleIds(const QVariantMap& status) const;
  QPointF yUp(const QPointF& qtPoint) const { return QPointF(qtPoint.x(), height() - qtPoint.y()); }

  bool isRendererActive_ = false;
  std::unique_ptr<VKMOffScreenRenderer> offscreenRenderer_;
  std::unique_ptr<VKMColor> colorObject_;
  QPointer<QWidget> viewToDrag_;
  QPointF viewToDragPointOrigin_;
  QPointF dragPointOrigin_;
  QString itemDragged_;
  QStringList viewOrderArray_;
  QStringList moduleOrder_;
  std::unique_ptr<VKMViewAnimationObject> animationObject_;
  QPointer<VKMDefaultIconView> vkmIconImageView_;
  bool isImageVisible_ = false;
  QImage combImage_;
  double itemSpacingCoeff_ = 100;
  QMap<QString, QPointer<QWidget>> statusItemViews_;
  QColor iconColor_;
  QPointer<QObject> delegate_;
  tv::Image pictogram_;
  bool laying_ = false;
  bool tracking_ = false;  // a Shift press is being followed
  bool inWindow_ = false;
};
