#include "app/core/VKMDockQuicklist.h"

#include <QTimer>

#include "app/core/AppDelegate.h"
#include "platform/core/NotificationCenter.h"

VKMDockQuicklist::VKMDockQuicklist(AppDelegate* delegate)
    : delegate_(delegate), quicklist_(std::make_unique<tv::Menu>()) {
  // Modules come and go (a new status item posts the first, settings the second).
  auto& centre = tv::NotificationCenter::defaultCenter();
  for (const char* name : {"MHWindowDidOpen", "VKMModuleSettingsChanged"})
    centre.addObserver(this, QString::fromLatin1(name), [this](const tv::Notification&) { scheduleRebuild(); });
  connect(quicklist_.get(), &tv::Menu::aboutToShow, this, [this] { rebuild(); });
  rebuild();
  entry_ = std::make_unique<tv::LauncherEntry>(QStringLiteral("tallyvane.desktop"));
  entry_->setQuicklist(quicklist_.get());
}

VKMDockQuicklist::~VKMDockQuicklist() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  entry_.reset();
}

void VKMDockQuicklist::scheduleRebuild() {
  if (scheduled_) return;
  scheduled_ = true;
  // After whoever posted has finished changing the items.
  QTimer::singleShot(0, this, [this] {
    scheduled_ = false;
    rebuild();
  });
}

void VKMDockQuicklist::rebuild() {
  std::unique_ptr<tv::Menu> fresh(delegate_ ? delegate_->applicationDockMenu() : nullptr);
  QStringList before, after;
  for (const tv::MenuItem* item : quicklist_->items()) before << item->title() + u'\x1f' + item->toolTip();
  if (fresh)
    for (const tv::MenuItem* item : fresh->items()) after << item->title() + u'\x1f' + item->toolTip();
  if (before == after) return;  // the same entries: docks keep their ids
  quicklist_->removeAllItems();
  if (!fresh) return;
  // The items move over with their targets and actions.
  while (!fresh->items().isEmpty()) quicklist_->addItem(fresh->takeItem(fresh->items().first()));
}
