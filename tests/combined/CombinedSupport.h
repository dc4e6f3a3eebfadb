#pragma once
// Shared pieces of the combined item and window tests: modules whose views
// are plain coloured blocks, a status-item controller on a headless bar, and
// the stored settings the combined views read.
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

#include "app/core/VKMComboController.h"
#include "app/core/VKMCombinedStatusItemView.h"
#include "app/core/VKMCombinedWindowView.h"
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "platform/menu/Menu.h"
#include "platform/status/HeadlessPresenter.h"
#include "tests/support/TestSupport.h"

namespace cmbtest {

// A menu-bar view that fills itself with its colour.
class ColourBar : public VKMGenericStatusbarview {
  Q_OBJECT
 public:
  ColourBar(double width, const QColor& colour);
  QColor colour;
  int paints = 0;

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;
};

// A module with a coloured menu-bar view of `width`, a panel of `panel` size
// and, when asked, a menu of its own.
class ColourModule : public VKMGenericModuleController {
  Q_OBJECT
 public:
  ColourModule(const QString& id, double width, const QColor& colour, const QSizeF& panel = QSizeF(260, 60),
               bool withMenu = false);
  ~ColourModule() override;
  VKMGenericStatusbarview* statusbarView() const override { return bar_; }
  VKMGenericStatusbarCompactExpandedView* statusbarCombinedView() const override { return panel_; }
  VKMGenericStatusbarCompactExpandedView* statusbarStandAloneView() const override { return panel_; }
  QObject* moduleMenuOption() override { return menu_.get(); }
  ColourBar* bar() const { return bar_; }

 private:
  QPointer<ColourBar> bar_;
  QPointer<VKMGenericStatusbarCompactExpandedView> panel_;
  std::unique_ptr<tv::Menu> menu_;
};

// Stores {id: {"moduleStatus": 0, "showInMenuBar": shown}} for each id.
void setCombined(const QStringList& ids, const QStringList& hiddenFromMenuBar = {});
void storeOrder(const char* key, const QStringList& ids);
QStringList storedOrder(const char* key);

// A status-item controller on a headless bar with modules `ids` of `widths`.
class Harness {
 public:
  explicit Harness(qreal ratio = 1.0);
  ~Harness();
  void start(const QStringList& ids, const QList<double>& widths, bool withMenus = false);
  // Recreates the controller and the modules on the same settings, as a restart does.
  void restart();
  ColourModule* module(const QString& id) const;
  VKMCombinedStatusItemView* statusView() const;
  VKMCombinedWindowView* windowView() const;
  VKMMenubarItemController* combinedItem() const;
  tv::StatusItem* statusItem() const;

  tv::HeadlessPresenter* presenter = nullptr;
  std::unique_ptr<VKMComboController> combo;
  // Panel size of every module; by default 260 wide and 40 + 10 x i high.
  QSizeF panel;
  std::vector<std::unique_ptr<ColourModule>> modules;

 private:
  qreal ratio_;
  QStringList ids_;
  QList<double> widths_;
  bool withMenus_ = false;
};

// The x positions of the views of `ids` in their superview.
QList<double> originsOf(const Harness& h, const QStringList& ids);
QColor colourAt(const QImage& image, double x, double y);

}  // namespace cmbtest
