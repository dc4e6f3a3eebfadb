#pragma once
// The application object: loads the main nib (the application delegate, the
// main controller, the preferences object, the shortcut recorder and the main
// menu bar), finishes launching, and turns what a later start of the
// application hands over into the events the delegate expects: a URL of the
// application's scheme, or a reopen.
#include "app/core/AppDelegate.h"
#include "app/core/OVAUpdater.h"
#include "app/core/SettingsFileGuard.h"
#include "app/core/VKMMainController.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>


class HostApplication : public QObject {
  Q_OBJECT
 public:
  HostApplication();
  ~HostApplication() override;

  // Looks at the settings file first (SettingsFileGuard: false when the user
  // chose to quit over one that cannot be read), loads the main nib (the
  // modules load while it does), finishes launching, answers the launch's
  // open question, then handles the arguments the process was started with.
  bool start(const QStringList& arguments);
  // Arguments of this process or of a later start: every URL of the
  // application's scheme reaches the URL handler; without one, a later start
  // is a reopen. Other arguments are ignored with one log line.
  void handleArguments(const QStringList& arguments, bool fromLaterStart);
  // A message of a later start: a user activity (tv::activity) goes to the
  // application delegate, anything else is that start's arguments.
  void handleInstanceMessage(const QStringList& message);
  // The user started the application again while it runs.
  void reopen();

  // The object that receives URLs of the application's scheme (by name,
  // `handleAppleEvent:withReplyEvent:`); URLs that come earlier wait for it.
  static void setGetURLHandler(QObject* handler);

  AppDelegate* delegate() const { return delegate_; }
  VKMMainController* mainController() const { return mainController_; }
  VKMPreferences* preferences() const { return preferences_; }
  VKMShortcutsRecorder* shortcutsRecorder() const { return recorder_; }
  YRWhatNewControl* whatsNew() const { return whatsNew_; }
  SettingsFileGuard* settingsGuard() const { return settingsGuard_.get(); }
  OVAUpdater* updater() const { return updater_; }
  tv::Menu* mainMenu() const { return mainMenu_; }

  // Arguments read by a module, not by the application.
  static bool isModuleArgument(const QString& argument);

 private:
  void deliverURL(const QString& url);

  QList<QPointer<QObject>> topLevel_;
  QPointer<AppDelegate> delegate_;
  QPointer<VKMMainController> mainController_;
  QPointer<VKMPreferences> preferences_;
  QPointer<VKMShortcutsRecorder> recorder_;
  QPointer<YRWhatNewControl> whatsNew_;
  QPointer<OVAUpdater> updater_;
  QPointer<tv::Menu> mainMenu_;
  std::unique_ptr<SettingsFileGuard> settingsGuard_;
};
