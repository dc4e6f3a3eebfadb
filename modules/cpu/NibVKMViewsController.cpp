// The nib of VKMViewsController: the menu-bar view, the two panels, the
// settings and alerts panes and, in a widget process, the today views; one
// colour object for the whole file and the history shared by the graphs.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMControlTags.h"
#include "common/kit/VKMGaugeViewMultiple.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/kit/VKMMenuBarText.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "common/modules/VKMNibPanels.h"
#include "common/modules/YRIsTodayExtenstion.h"
#include "modules/cpu/VKMMenuBarGFXGPU.h"
#include "modules/cpu/VKMPreferenceNotificationview.h"
#include "modules/cpu/VKMPreferencesModuleview.h"
#include "modules/cpu/VKMStatusbarCompactview.h"
#include "modules/cpu/VKMStatusbarExpandedview.h"
#include "modules/cpu/VKMStatusbarMiniTop5View.h"
#include "modules/cpu/VKMStatusbarMiniView.h"
#include "modules/cpu/VKMStatusbarOverviewView.h"
#include "modules/cpu/VKMStatusbarview.h"
#include "modules/cpu/VKMViewsController.h"
#include "platform/bundle/Nib.h"
#include "platform/gui/Font.h"

namespace {

VKMStatusbarview* menuBar(tv::NibLoading& nib, VKMColor* colors) {
  auto* view = nib.make<VKMStatusbarview>();
  view->resize(80, 22);
  auto* text = nib.make<VKMMenuBarText>(QRectF(0, 3, 28, 16), view);
  text->setFont(tv::systemFont(tv::fontWeight::Regular, 11));
  text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  text->setTextUnitType(0);
  auto* name = nib.make<VKMModuleNameStatusBarView>(QRectF(28, 0, 10, 22), view);
  auto* gauges = nib.make<VKMGaugeViewMultiple>(QRectF(39, 0, 1, 22), view);
  auto* badge = nib.make<VKMMenuBarGFXGPU>(QRectF(60, 0, 12, 22), view);
  view->setColorObject(colors);
  view->setPercentageLabel(text);
  view->setLabel3LettersContainer(name);
  view->setGaugeView(gauges);
  view->setGfxGPUView(badge);
  return view;
}

template <class Control>
Control* place(Control* control, const QRectF& frame) {
  control->setFrame(frame);
  return control;
}

VKMTextFieldCPU* caption(tv::NibLoading& nib, QWidget* parent, const QString& text, const QRectF& frame) {
  auto* label = nib.make<VKMTextFieldCPU>(parent);
  label->makeLabel();
  label->setStringValue(text);
  label->setFrame(frame);
  return label;
}

VKMPreferencesModuleview* settingsPane(tv::NibLoading& nib, VKMViewsController* owner) {
  auto* pane = nib.make<VKMPreferencesModuleview>();
  pane->resize(420, 230);
  auto* display = nib.make<VKMMatrixCPU>(QRectF(16, 176, 150, 40), 2, 1, tv::Button::Type::Radio, pane);
  display->setCellSize(QSizeF(150, 18));
  const std::pair<const char*, qint64> cells[] = {{"Percentage", 1}, {"None", 0}};
  for (int row = 0; row < 2; ++row) {
    display->cellAtRow(row, 0)->setTitle(QString::fromLatin1(cells[row].first));
    display->cellAtRow(row, 0)->setProperty("tag", cells[row].second);
  }
  auto* gauge = place(nib.make<VKMButtonCPU>(QStringLiteral("Show gauge"), tv::Button::Type::Switch, pane),
                      QRectF(190, 196, 200, 20));
  auto* name = place(nib.make<VKMButtonCPU>(QStringLiteral("Show module name"), tv::Button::Type::Switch, pane),
                     QRectF(190, 174, 200, 20));
  caption(nib, pane, QStringLiteral("Gauge"), QRectF(16, 140, 150, 20));
  auto* gaugeType = place(nib.make<VKMPopUpButtonCPU>(pane), QRectF(190, 138, 180, 24));
  vkm::addTaggedItems(gaugeType, {{QStringLiteral("Bar"), 0},
                                  {QStringLiteral("Pie"), 1},
                                  {QStringLiteral("Ring"), 2},
                                  {QStringLiteral("Graph"), 3}});
  vkm::selectItemWithTag(gaugeType, 1);
  auto* graph = place(nib.make<VKMButtonCPU>(QStringLiteral("Show history graph"), tv::Button::Type::Switch, pane),
                      QRectF(16, 112, 250, 20));
  caption(nib, pane, QStringLiteral("Top processes"), QRectF(16, 82, 150, 20));
  auto* top5 = place(nib.make<VKMPopUpButtonCPU>(pane), QRectF(190, 80, 180, 24));
  vkm::addTaggedItems(top5, {{QStringLiteral("Current use"), 1}, {QStringLiteral("Average since launch"), 0}});
  vkm::selectItemWithTag(top5, 1);
  caption(nib, pane, QStringLiteral("Cores"), QRectF(16, 52, 150, 20));
  auto* cores = place(nib.make<VKMPopUpButtonCPU>(pane), QRectF(190, 50, 180, 24));
  vkm::addTaggedItems(cores, {{QStringLiteral("Whole processor"), 0},
                              {QStringLiteral("Physical cores"), 1},
                              {QStringLiteral("Logical processors"), 2}});
  auto* gfxLabel = caption(nib, pane, QStringLiteral("Graphics card"), QRectF(16, 16, 150, 20));
  auto* gfx =
      place(nib.make<VKMButtonCPU>(QStringLiteral("Monitor the graphics card in use"), tv::Button::Type::Switch, pane),
            QRectF(190, 16, 220, 20));

  if (owner) {
    owner->showDisplayButton = display;
    owner->showGauge = gauge;
    owner->showModuleName = name;
    owner->popupGaugeType = gaugeType;
    owner->btnShowGraph = graph;
    owner->popupCPUTop5Type = top5;
    owner->popupCPUCoresDisplayed = cores;
    owner->gpugfxBtn = gfx;
    owner->gpugfxTxtField = gfxLabel;
    QObject::connect(display, &tv::Matrix::activated, owner, [owner] { owner->actionSelectBarDisplay(); });
    QObject::connect(gauge, &QAbstractButton::clicked, owner, [owner] { owner->actionSelectShowGauge(); });
    QObject::connect(name, &QAbstractButton::clicked, owner, [owner] { owner->actionSelectShowLabel3Letters(); });
    QObject::connect(graph, &QAbstractButton::clicked, owner, [owner] { owner->actionSelectShowGraph(); });
    QObject::connect(gfx, &QAbstractButton::clicked, owner, [owner] { owner->actionMonitorGfxGPU(); });
    QObject::connect(gaugeType, &QComboBox::activated, owner, [owner] { owner->actionSelectGaugeType(); });
    QObject::connect(top5, &QComboBox::activated, owner, [owner] { owner->actionSelectCPUTop5Type(); });
    QObject::connect(cores, &QComboBox::activated, owner, [owner] { owner->actionSelectCPUCoresDisplayed(); });
  }
  return pane;
}

void build(tv::NibLoading& nib) {
  auto* owner = qobject_cast<VKMViewsController*>(nib.owner());
  auto* colors = nib.make<VKMColor>();
  auto* graphs = nib.make<VKMGraphArraysMultiple>();
  auto* graphArrays = nib.make<VKMGraphArrays>();
  if (owner) {
    colors->setParent(owner);
    graphs->setParent(owner);
    graphArrays->setParent(owner);
  }
  auto* settings = settingsPane(nib, owner);
  auto* alerts = nib.make<VKMPreferenceNotificationview>();
  alerts->buildContent();
  if (!owner) return;
  owner->setView(settings);
  owner->setPreferencesview(settings);
  owner->setPreferenceNotificationview(alerts);
  owner->grapharrayobjMultiple = graphs;
  owner->grapharrayobj = graphArrays;

  if (YRIsTodayExtenstion::isTodayExtention()) {
    auto* expanded = nib.make<VKMStatusbarExpandedview>();
    expanded->buildContent(colors, graphs);
    auto* compact = nib.make<VKMStatusbarCompactview>();
    compact->buildContent(colors, graphs);
    auto* mini = nib.make<VKMStatusbarMiniView>();
    mini->buildContent(colors);
    auto* top5 = nib.make<VKMStatusbarMiniTop5View>();
    top5->buildContent(colors);
    auto* overview = nib.make<VKMStatusbarOverviewView>();
    overview->resize(80, 80);
    owner->setStatusbarTodayExpandedview(expanded);
    owner->setStatusbarTodayCompactview(compact);
    owner->setStatusbarTodayMiniview(mini);
    owner->setStatusbarTodayMiniTop5view(top5);
    owner->setStatusbarTodayOverviewview(overview);
    return;
  }
  owner->setStatusbarview(menuBar(nib, colors));
  vkm::nib::panels<VKMStatusbarCompactview, VKMStatusbarExpandedview>(nib, owner, colors, graphs);
}

}  // namespace

TV_REGISTER_NIB("VKMViewsController", build)
