#pragma once
// One module in the combined window: a 22-point title strip (the module's icon
// and name, and a button that pops up the module's own menu when it has one)
// above the module's panel, which fills the rest.
#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "app/core/JNQWindowTitleBar.h"
#include "common/kit/VKMColor.h"
#include "platform/gui/Image.h"
#include "platform/gui/View.h"

class VKMWindowViewModuleContainer : public tv::View {
  Q_OBJECT
  Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName)
  Q_PROPERTY(QImage icon READ icon WRITE setIcon)
  Q_PROPERTY(QWidget* moduleView READ moduleView WRITE setModuleView)
  Q_PROPERTY(QObject* moduleMenuOption READ moduleMenuOption WRITE setModuleMenuOption)
  Q_PROPERTY(QColor iconColor READ iconColor WRITE setIconColor)
  // The highlight under the container while it is dragged (the layer's background).
  Q_PROPERTY(QColor layerBackgroundColor READ layerBackgroundColor WRITE setLayerBackgroundColor)

 public:
  static constexpr double TitleHeight = 22.0;

  VKMWindowViewModuleContainer();
  explicit VKMWindowViewModuleContainer(const QRectF& frame, QWidget* parent = nullptr);
  ~VKMWindowViewModuleContainer() override;

  // After the name, icon, panel and menu are set.
  Q_INVOKABLE void completeInit();
  void bindVariables();
  Q_INVOKABLE void actionPressButtonMenuOption(QObject* sender);
  float menubarHeight() const { return 22.0f; }
  bool acceptsFirstResponder() const { return true; }
  bool canBecomeKeyView() const { return true; }

  QString displayName() const { return displayName_; }
  void setDisplayName(const QString& name);
  QImage icon() const { return icon_; }
  void setIcon(const QImage& icon);
  QWidget* moduleView() const { return moduleView_; }
  // Its height is followed from completeInit on (the panel decides it).
  void setModuleView(QWidget* view);
  QObject* moduleMenuOption() const { return moduleMenuOption_; }
  void setModuleMenuOption(QObject* menu) { moduleMenuOption_ = menu; }
  QColor iconColor() const { return iconColor_; }
  void setIconColor(const QColor& colour);
  QColor layerBackgroundColor() const { return layerBackgroundColor_; }
  void setLayerBackgroundColor(const QColor& colour);

  VKMColor* colorObject() const { return colorObject_.get(); }
  JNQTitleBarImageButton* buttonMenuOption() const { return buttonMenuOption_; }
  // Where the module's menu opens for the button: 3 points below its bottom left, on screen.
  static QPoint menuPoint(const QWidget* button);
  // The panel resized: a height it gave itself is followed (and kept as its own).
  void panelResized();

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;
  bool event(QEvent* event) override;

 private:
  std::unique_ptr<VKMColor> colorObject_;
  QPointer<JNQTitleBarImageButton> buttonMenuOption_;
  QString displayName_;
  QImage icon_;
  QColor iconColor_;
  QPointer<QWidget> moduleView_;
  QPointer<QObject> moduleMenuOption_;
  QColor layerBackgroundColor_;
  tv::Image tintedIcon_;  // the icon in the icon colour, made when either changes
  // The panel's own height: a window of the user's height stretches the
  // container, and the next window shows the panel as tall as it is.
  double panelHeight_ = -1;
};
