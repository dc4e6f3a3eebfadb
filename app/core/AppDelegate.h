#pragma once
// The application delegate: the launch steps (URL handler, widget reload,
// settings migration, first-launch and new-version bookkeeping, the welcome
// tour), reopening the running application, URLs of the application's scheme,
// user activities and the Dock menu.
#include "app/core/VKMMainController.h"
#include "app/services/JNNewQuickTourCtrl.h"
#include "app/services/YRSiriShortCuts.h"
#include "platform/menu/Menu.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <memory>

class VKMWidgetCommon;
class VKMDockQuicklist;

class AppDelegate : public QObject {
  Q_OBJECT
 public:
  AppDelegate();
  ~AppDelegate() override;

  Q_INVOKABLE void applicationDidFinishLaunching();
  // Hides the menu item that opens the combined window unless a screen reader runs.
  void accessibilityApply();
  // Whether the desktop's screen reader is on (the accessibility bus's
  // ScreenReaderEnabled); false where there is no accessibility bus.
  static bool isScreenReaderEnabled();
  void isItThePost3Version();
  void isItTheFirstLaunch();
  void isItNewVersion();
  void openWelcomeScreen();
  Q_INVOKABLE void clearWelcomeScreen();
  Q_INVOKABLE void actionReleaseNotes(QObject* sender);

  static QVariant getValueFromThePrefDico(const QString& key);
  static void updateThePrefDicoWithInteger(qint64 value, const QString& key);
  static void updateThePrefDicoWithDouble(double value, const QString& key);

  // A URL handed to the application: posted for the storage-service back-end
  // (YRDROPBOXAUTHCALLBACK, with no object when the text is no valid URL).
  Q_INVOKABLE void handleAppleEvent(const QString& directObject);
  // Always true.
  bool continueUserActivity(const UserActivity& activity);
  // The first answer is false; later ones (the user reopened the application) true.
  bool applicationShouldOpenUntitledFile();
  // Opens the combined window when a module is active, else the preferences; false.
  bool applicationOpenUntitledFile();
  Q_INVOKABLE void openCombWindow(QObject* sender);
  // A new Dock menu; the caller owns it.
  tv::Menu* applicationDockMenu();
  void applicationWillTerminate() {}

  // Outlets and state.
  void setMhMainController(VKMMainController* controller) { mhMainController_ = controller; }
  VKMMainController* mhMainController() const { return mhMainController_; }
  void setAccessOpenCombinedWindow(tv::MenuItem* item) { accessOpenCombinedWindow_ = item; }
  tv::MenuItem* accessOpenCombinedWindow() const { return accessOpenCombinedWindow_; }
  JNNewQuickTourCtrl* theWelcomeScreen() const { return theWelcomeScreen_.get(); }
  bool isAppOpened() const { return isAppOpened_; }
  bool wasItTheFirstLaunch() const { return wasItTheFirstLaunch_; }
  // This start found settings it could not read, or a file a write that
  // was ended kept beside: their user is no new one, whatever the suite
  // says now.
  void setFoundSettingsKeptAside(bool found) { foundSettingsKeptAside_ = found; }
  VKMWidgetCommon* speBSWidget() const { return speBSWidget_.get(); }
  // The Dock menu as the quick list of the application's dock entry.
  VKMDockQuicklist* dockQuicklist() const { return dockQuicklist_.get(); }

 private:
  QPointer<VKMMainController> mhMainController_;
  bool isAppOpened_ = false;
  bool wasItTheFirstLaunch_ = false;
  bool foundSettingsKeptAside_ = false;
  QPointer<tv::MenuItem> accessOpenCombinedWindow_;
  std::unique_ptr<VKMWidgetCommon> speBSWidget_;
  std::unique_ptr<JNNewQuickTourCtrl> theWelcomeScreen_;
  std::unique_ptr<VKMDockQuicklist> dockQuicklist_;
};
