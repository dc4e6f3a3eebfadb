#pragma once
// The Dock menu on Linux: the application delegate's Dock menu (one item per
// status item, built anew each time) offered as the quick list of the
// application's dock entry (tv::LauncherEntry). It is rebuilt whenever the
// status items may have changed and whenever a dock opens it.
#include <QObject>
#include <QPointer>
#include <memory>

#include "platform/desktop/LauncherEntry.h"
#include "platform/menu/Menu.h"

class AppDelegate;

class VKMDockQuicklist : public QObject {
  Q_OBJECT
 public:
  explicit VKMDockQuicklist(AppDelegate* delegate);
  ~VKMDockQuicklist() override;

  tv::Menu* quicklist() const { return quicklist_.get(); }
  tv::LauncherEntry* launcherEntry() const { return entry_.get(); }
  // Fills the quick list from the delegate's Dock menu now.
  void rebuild();

 private:
  void scheduleRebuild();

  QPointer<AppDelegate> delegate_;
  std::unique_ptr<tv::Menu> quicklist_;
  std::unique_ptr<tv::LauncherEntry> entry_;
  bool scheduled_ = false;
};
