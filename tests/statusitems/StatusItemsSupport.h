#pragma once
// Shared pieces of the status-item tests: a headless status bar, a module with
// views and a utility menu of its own, pixel helpers.
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "app/core/VKMMenubarItemController.h"
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "platform/core/Clock.h"
#include "platform/gui/View.h"
#include "platform/menu/Menu.h"
#include "platform/status/HeadlessPresenter.h"
#include "tests/support/TestSupport.h"

namespace sitest {

// Puts every status item on a fresh headless presenter.
tv::HeadlessPresenter* useHeadlessBar();

// A module with a menu-bar view of `width`, a panel of `panel` size and utility items.
class FakeModule : public VKMGenericModuleController {
  Q_OBJECT
 public:
  FakeModule(const QString& id, double width, const QSizeF& panel, const QStringList& utilities = {});
  ~FakeModule() override;
  VKMGenericStatusbarview* statusbarView() const override { return bar_; }
  VKMGenericStatusbarCompactExpandedView* statusbarCombinedView() const override { return compact_; }
  VKMGenericStatusbarCompactExpandedView* statusbarStandAloneView() const override { return panel_; }
  QObject* moduleMenuPref() override { return menu_.get(); }

 private:
  QPointer<VKMGenericStatusbarview> bar_;
  QPointer<VKMGenericStatusbarCompactExpandedView> compact_;
  QPointer<VKMGenericStatusbarCompactExpandedView> panel_;
  std::unique_ptr<tv::Menu> menu_;
};

// An item on a headless bar of its own, showing a 40-point view and opening a
// 200x150 panel, on a clock of the test's. The views outlive the item, which
// hands them back as it goes.
struct HeadlessItem {
  HeadlessItem();
  ~HeadlessItem();
  tv::ManualClock clock;
  tvtest::ScopedClock useClock{clock};
  tv::HeadlessPresenter* presenter;
  std::unique_ptr<tv::View> bar = std::make_unique<tv::View>(QRectF(0, 0, 40, 22));
  std::unique_ptr<tv::View> panel = std::make_unique<tv::View>(QRectF(0, 0, 200, 150));
  std::unique_ptr<VKMMenubarItemController> item;
};

QStringList titles(const tv::Menu* menu);
// The pixel at a point of a y-down image in points (the image's ratio applied).
QColor pixelAt(const QImage& image, double x, double y);

}  // namespace sitest
