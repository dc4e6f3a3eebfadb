#pragma once
// One status item of the host (a stand-alone module's or the combined one): the
// platform status item, its view and, while the panel is in use, the window
// controller of that panel. It keeps the window settings it is given and passes
// them on to the window controller, made on the first click and dropped when
// the window closes.
#include <QColor>
#include <QObject>
#include <functional>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "app/core/VKMStatusItemView.h"
#include "app/core/VKMWindowController.h"
#include "platform/menu/Menu.h"
#include "platform/status/StatusItem.h"

class VKMMenubarItemController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isInAllSpace READ isInAllSpace WRITE setIsInAllSpace NOTIFY isInAllSpaceChanged)
  Q_PROPERTY(bool isFloating READ isFloating WRITE setIsFloating NOTIFY isFloatingChanged)
  Q_PROPERTY(bool isWindowTransparency READ isWindowTransparency WRITE setIsWindowTransparency)
  Q_PROPERTY(qint64 windowMode READ windowMode WRITE setWindowMode NOTIFY windowModeChanged)
  Q_PROPERTY(QString bundleIdentifier READ bundleIdentifier WRITE setBundleIdentifier NOTIFY bundleIdentifierChanged)
  Q_PROPERTY(qint64 backgroundOpacity READ backgroundOpacity WRITE setBackgroundOpacity)
  Q_PROPERTY(qint64 windowBackgroundColorInteger READ windowBackgroundColorInteger WRITE
                 setWindowBackgroundColorInteger)
  Q_PROPERTY(QColor windowBackgroundColor READ windowBackgroundColor WRITE setWindowBackgroundColor)

 public:
  // `order`: where its status item stands among the others (StatusItem::order).
  explicit VKMMenubarItemController(int order = tv::StatusItem::LastOrder);
  ~VKMMenubarItemController() override;

  Q_INVOKABLE void openWindow();
  // Opens the panel, or brings it to the front where it is open already.
  void showWindow();
  Q_INVOKABLE void closeWindow();
  Q_INVOKABLE void openWindowController();
  Q_INVOKABLE void closeWindowController();
  VKMWindow* menubarWindow() const;
  VKMWindow* window() const { return menubarWindow(); }
  VKMWindowController* windowController() const { return windowController_.get(); }
  Q_INVOKABLE void cleanHouse();
  Q_INVOKABLE void restoreWindowPosition() {}
  void accessibilityInfo(const QString& label);
  // The name of the module the item shows, which a tray's tool tip carries.
  QString moduleName() const { return moduleName_; }
  void setModuleName(const QString& name);
  // The item's tool tip says what it shows, and is made again whenever that
  // changes: by default from the content view (VKMCompactForm::toolTip).
  void setToolTipText(std::function<QString()> text);
  void updateToolTip();
  float menubarHeight() const { return 22.0f; }

  bool isInAllSpace() const { return isInAllSpace_; }
  void setIsInAllSpace(bool inAllSpace);
  bool isFloating() const { return isFloating_; }
  void setIsFloating(bool floating);
  bool isWindowTransparency() const { return isWindowTransparency_; }
  void setIsWindowTransparency(bool transparent);
  qint64 windowMode() const { return windowMode_; }
  void setWindowMode(qint64 mode);
  QString bundleIdentifier() const { return bundleIdentifier_; }
  void setBundleIdentifier(const QString& identifier);
  QColor windowBackgroundColor() const { return windowBackgroundColor_; }
  void setWindowBackgroundColor(const QColor& colour);
  qint64 backgroundOpacity() const { return backgroundOpacity_; }
  void setBackgroundOpacity(qint64 opacity);
  qint64 windowBackgroundColorInteger() const { return windowBackgroundColorInteger_; }
  void setWindowBackgroundColorInteger(qint64 index);
  QWidget* windowContentView() const { return windowContentView_; }
  void setWindowContentView(QWidget* view);
  QWidget* statusItemContentView() const { return statusItemContentView_; }
  void setStatusItemContentView(QWidget* view);
  tv::Menu* prefMenu() const { return prefMenu_.get(); }
  // Takes ownership of the menu.
  void setPrefMenu(tv::Menu* menu);
  // The item's context menu: its window's preferences menu under an entry
  // titled `openTitle` that shows the panel, where one is set.
  tv::Menu* statusMenu() const { return statusMenu_.get(); }
  QString openTitle() const { return openTitle_; }
  void setOpenTitle(const QString& title);
  // The item's name in a tray's list of items.
  void setTrayName(const QString& name);
  tv::StatusItem* menubarStatusItem() const { return menubarStatusItem_; }
  void setMenubarStatusItem(tv::StatusItem* item);
  VKMStatusItemView* statusItemView() const { return statusItemView_; }

  void bindVariables();
  void unbindVariables();
  void bindWindowVariables();
  void unbindWindowVariables();
  void updateParentFrameForStatusItemContentView();
  void updateStatusMenu();

 signals:
  void isInAllSpaceChanged();
  void isFloatingChanged();
  void windowModeChanged();
  void bundleIdentifierChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<VKMStatusItemView> statusItemView_;
  std::unique_ptr<VKMWindowController> windowController_;
  bool isInAllSpace_ = false;
  bool isFloating_ = false;
  bool isWindowTransparency_ = false;
  qint64 windowMode_ = 0;
  QPointer<tv::StatusItem> menubarStatusItem_;
  QString bundleIdentifier_;
  QString moduleName_;
  std::function<QString()> toolTipText_;
  QColor windowBackgroundColor_;
  qint64 backgroundOpacity_ = 0;
  qint64 windowBackgroundColorInteger_ = 0;
  QPointer<QWidget> windowContentView_;
  QPointer<QWidget> statusItemContentView_;
  std::unique_ptr<tv::Menu> prefMenu_;
  std::unique_ptr<tv::Menu> statusMenu_;
  QString openTitle_;
  bool cleaned_ = false;
};
