#pragma once
// Loads a module window from the nib "VKMWindowController" and passes the
// window settings the status item gives it on to the window and its views:
// inserts the shown view under the title bar, hands colour, opacity and
// transparency to the content view, tints the title-bar buttons and pops up the
// preferences menu.
#include <QColor>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "app/core/VKMWindow.h"
#include "platform/menu/Menu.h"
#include "platform/status/StatusItem.h"

class VKMWindowController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isFloating READ isFloating WRITE setIsFloating NOTIFY isFloatingChanged)
  Q_PROPERTY(bool isInAllSpace READ isInAllSpace WRITE setIsInAllSpace)
  Q_PROPERTY(bool isWindowTransparency READ isWindowTransparency WRITE setIsWindowTransparency)
  Q_PROPERTY(qint64 windowMode READ windowMode WRITE setWindowMode)
  Q_PROPERTY(QString bundleIdentifier READ bundleIdentifier WRITE setBundleIdentifier)

 public:
  static constexpr const char* NibName = "VKMWindowController";

  VKMWindowController();
  ~VKMWindowController() override;

  // Loads the window from the nib; false (and no window) when it cannot.
  bool initWithWindowNibName(const QString& name);
  Q_INVOKABLE void awakeFromNib();
  VKMWindow* window() const { return window_; }
  void setWindow(VKMWindow* window) { window_ = window; }

  qint64 windowBackgroundColorInteger() const { return windowBackgroundColorInteger_; }
  void setWindowBackgroundColorInteger(qint64 index);
  QColor windowBackgroundColor() const { return windowBackgroundColor_; }
  void setWindowBackgroundColor(const QColor& colour);
  qint64 backgroundOpacity() const { return backgroundOpacity_; }
  void setBackgroundOpacity(qint64 opacity);
  bool isWindowTransparency() const { return isWindowTransparency_; }
  void setIsWindowTransparency(bool transparent);
  bool isFloating() const { return isFloating_; }
  void setIsFloating(bool floating);
  bool isInAllSpace() const { return isInAllSpace_; }
  void setIsInAllSpace(bool inAllSpace) { isInAllSpace_ = inAllSpace; }
  qint64 windowMode() const { return windowMode_; }
  void setWindowMode(qint64 mode) { windowMode_ = mode; }
  QString bundleIdentifier() const { return bundleIdentifier_; }
  void setBundleIdentifier(const QString& identifier) { bundleIdentifier_ = identifier; }
  tv::StatusItem* menubarStatusItem() const { return menubarStatusItem_; }
  void setMenubarStatusItem(tv::StatusItem* item) { menubarStatusItem_ = item; }

  QWidget* windowContentView() const { return windowContentView_; }
  // Shows `view` under the title bar, the window sized to it.
  void setWindowContentView(QWidget* view);
  QWidget* statusItemContentView() const { return statusItemContentView_; }
  void setStatusItemContentView(QWidget* view) { statusItemContentView_ = view; }
  tv::Menu* prefMenu() const { return prefMenu_; }
  void setPrefMenu(tv::Menu* menu) { prefMenu_ = menu; }
  // Pops up the preferences menu just below the button.
  Q_INVOKABLE void actionPressPrefButton(QObject* sender);
  // Where that menu opens, in Qt's global coordinates.
  static QPoint prefMenuPoint(const QWidget* button);

  Q_INVOKABLE void restoreWindowPosition();
  Q_INVOKABLE void cleanHouse();
  // The title bar's height, and the main menu bar's below it in mode 2.
  float menubarHeight() const;
  // The application's main menu bar, which a window of mode 2 shows under its
  // title bar (the application-style window is where a menu bar belongs).
  static void setMainMenu(tv::Menu* menu);
  static tv::Menu* mainMenu();
  QMenuBar* mainMenuBar() const { return mainMenuBar_; }
  void accessibilityInfo(const QString& label);

  // Outlets.
  JNQTitleBarButtonAreaRight* titleBarButtonAreaRight = nullptr;
  JNQWindowTitleBar* titleBar = nullptr;
  JNQTitleBarImageButton* titleBarButtonPref = nullptr;
  JNQTitleBarImageButton* titleBarButtonAnchor = nullptr;
  QWidget* statusItemView = nullptr;

 signals:
  void isFloatingChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fitWindowToContent();
  // Shows or hides the main menu bar for the window's mode and moves the
  // content under it.
  void updateMainMenuBar();

  QPointer<VKMWindow> window_;
  bool isInAllSpace_ = false;
  bool isFloating_ = false;
  bool isWindowTransparency_ = false;
  qint64 windowMode_ = 0;
  QPointer<tv::StatusItem> menubarStatusItem_;
  QString bundleIdentifier_;
  QColor windowBackgroundColor_;
  qint64 backgroundOpacity_ = 100;
  qint64 windowBackgroundColorInteger_ = 0;
  QPointer<QWidget> windowContentView_;
  QPointer<QWidget> statusItemContentView_;
  QPointer<tv::Menu> prefMenu_;
  QList<QPointer<QObject>> nibObjects_;
  bool fitting_ = false;
  QPointer<QMenuBar> mainMenuBar_;
};
