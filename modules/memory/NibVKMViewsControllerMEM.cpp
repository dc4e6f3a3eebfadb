// The nib of VKMViewsControllerMEM: the menu-bar view, the two panels, the
// settings pane and the alerts pane, one colour object for the whole file and
// the six history series the graphs draw. A widget process shows none of the
// module's views, so there it holds only the two panes.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMControlTags.h"
#include "common/kit/VKMGaugeview.h"
#include "common/kit/VKMMenuBarText.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "common/modules/YRIsTodayExtenstion.h"
#include "modules/memory/VKMGraphArraysMEM.h"
#include "modules/memory/VKMPreferenceNotificationviewMEM.h"
#include "modules/memory/VKMPreferencesModuleviewMEM.h"
#include "modules/memory/VKMStatusbarCompactviewMEM.h"
#include "modules/memory/VKMStatusbarExpandedviewMEM.h"
#include "modules/memory/VKMStatusbarviewMEM.h"
#include "modules/memory/VKMTextFieldMEM.h"
#include "modules/memory/VKMViewsControllerMEM.h"
#include "platform/bundle/Nib.h"
#include "platform/gui/Font.h"

namespace {

VKMStatusbarviewMEM* menuBar(tv::NibLoading& nib, VKMColor* colors) {
  auto* view = nib.make<VKMStatusbarviewMEM>();
  view->resize(80, 22);
  auto* text = nib.make<VKMMenuBarText>(QRectF(0, 3, 34, 16), view);
  text->setFont(tv::systemFont(tv::fontWeight::Regular, 11));
  text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  text->setTextUnitType(0);
  auto* name = nib.make<VKMModuleNameStatusBarView>(QRectF(34, 0, 10, 22), view);
  auto* gauge = nib.make<VKMGaugeview>(QRectF(45, 0, 16, 22), view);
  view->setColorObject(colors);
  view->setPercentageLabel(text);
  view->setLabel3LettersContainer(name);
  view->setGaugeView(gauge);
  return view;
}

template <class Control>
Control* place(Control* control, const QRectF& frame) {
  control->setFrame(frame);
  return control;
}

VKMTextFieldMEM* caption(tv::NibLoading& nib, QWidget* parent, const QString& text, const QRectF& frame) {
  auto* label = nib.make<VKMTextFieldMEM>(parent);
  label->makeLabel();
  label->setStringValue(text);
  label->setFrame(frame);
  return label;
}

// A column of radio cells with these titles and tags, the first one selected.
VKMMatrixMEM* radios(tv::NibLoading& nib, QWidget* pane, const QRectF& frame,
                     const std::vector<std::pair<const char*, qint64>>& cells) {
  const auto rows = static_cast<qint64>(cells.size());
  auto* matrix = nib.make<VKMMatrixMEM>(frame, rows, 1, tv::Button::Type::Radio, pane);
  matrix->setCellSize(QSizeF(frame.width(), 18));
  for (qint64 row = 0; row < rows; ++row) {
    matrix->cellAtRow(row, 0)->setTitle(QString::fromLatin1(cells[size_t(row)].first));
    matrix->cellAtRow(row, 0)->setProperty("tag", cells[size_t(row)].second);
  }
  matrix->selectCellAtRow(0, 0);
  return matrix;
}

// A matrix acts on a click in one of its cells, not on a selection made in code.
void onClick(tv::Matrix* matrix, VKMViewsControllerMEM* owner, void (VKMViewsControllerMEM::*action)(QObject*)) {
  for (tv::Button* cell : matrix->cells())
    QObject::connect(cell, &QAbstractButton::clicked, owner, [owner, action, matrix] { (owner->*action)(matrix); });
}

VKMPreferencesModuleviewMEM* settingsPane(tv::NibLoading& nib, VKMViewsControllerMEM* owner) {
  auto* pane = nib.make<VKMPreferencesModuleviewMEM>();
  pane->resize(420, 250);
  caption(nib, pane, QStringLiteral("Labels"), QRectF(16, 214, 150, 20));
  auto* style = place(nib.make<VKMPopUpButtonMEM>(pane), QRectF(190, 212, 180, 24));
  vkm::addTaggedItems(style, {{QStringLiteral("Pressure, app memory, compressed"), 0},
                                  {QStringLiteral("Free, inactive, active"), 1}});
  caption(nib, pane, QStringLiteral("Menu bar shows"), QRectF(16, 184, 150, 20));
  auto* display = radios(nib, pane, QRectF(16, 106, 170, 76),
                         {{"Memory Pressure", 0}, {"Memory Used", 1}, {"Memory Available", 2}, {"Swap Used", 3}});
  auto* displayOld = radios(nib, pane, QRectF(16, 106, 170, 76),
                            {{"Free", 4}, {"Free + Inactive", 5}, {"Memory Used", 6}, {"Swap Used", 7}});
  displayOld->hide();
  caption(nib, pane, QStringLiteral("Text"), QRectF(190, 184, 150, 20));
  auto* text = radios(nib, pane, QRectF(190, 124, 170, 58), {{"Percentage", 0}, {"Bytes", 1}, {"None", 2}});
  auto* gauge = place(nib.make<VKMButtonMEM>(QStringLiteral("Show gauge"), tv::Button::Type::Switch, pane),
                      QRectF(16, 76, 170, 20));
  auto* name = place(nib.make<VKMButtonMEM>(QStringLiteral("Show module name"), tv::Button::Type::Switch, pane),
                     QRectF(190, 76, 200, 20));
  caption(nib, pane, QStringLiteral("Gauge"), QRectF(16, 46, 150, 20));
  auto* gaugeType = place(nib.make<VKMPopUpButtonMEM>(pane), QRectF(190, 44, 180, 24));
  vkm::addTaggedItems(gaugeType, {{QStringLiteral("Bar"), 0},
                                      {QStringLiteral("Pie"), 1},
                                      {QStringLiteral("Ring"), 2},
                                      {QStringLiteral("Graph"), 3}});
  vkm::selectItemWithTag(gaugeType, 1);
  auto* graph = place(nib.make<VKMButtonMEM>(QStringLiteral("Show history graph"), tv::Button::Type::Switch, pane),
                      QRectF(16, 14, 250, 20));

  if (owner) {
    owner->popupNewSchoolOldSchool = style;
    owner->matrixButtonMenuBarDisplay = display;
    owner->matrixButtonMenuBarDisplayOldSchool = displayOld;
    owner->matrixButtonMenuBarText = text;
    owner->showGauge = gauge;
    owner->showModuleName = name;
    owner->buttonShowGraph = graph;
    owner->popupGaugeType = gaugeType;
    QObject::connect(style, &QComboBox::activated, owner, [owner] { owner->actionSelectOldSchoolNewSchool(); });
    onClick(display, owner, &VKMViewsControllerMEM::actionMatrixButtonMenuBarDisplay);
    onClick(displayOld, owner, &VKMViewsControllerMEM::actionMatrixButtonMenuBarDisplayOldSchool);
    onClick(text, owner, &VKMViewsControllerMEM::actionMatrixButtonMenuBarText);
    QObject::connect(gauge, &QAbstractButton::clicked, owner, [owner] { owner->actionSelectShowGauge(); });
    QObject::connect(name, &QAbstractButton::clicked, owner, [owner] { owner->actionSelectShowLabel3Letters(); });
    QObject::connect(graph, &QAbstractButton::clicked, owner, [owner] { owner->actionButtonShowGraph(); });
    QObject::connect(gaugeType, &QComboBox::activated, owner, [owner] { owner->actionSelectGaugeType(); });
  }
  return pane;
}

void build(tv::NibLoading& nib) {
  auto* owner = qobject_cast<VKMViewsControllerMEM*>(nib.owner());
  auto* colors = nib.make<VKMColor>();
  auto* history = nib.make<VKMGraphArraysMEM>();
  if (owner) {
    colors->setParent(owner);
    history->setParent(owner);
  }
  auto* settings = settingsPane(nib, owner);
  auto* alerts = nib.make<VKMPreferenceNotificationviewMEM>();
  alerts->buildContent();
  if (!owner) return;
  owner->setView(settings);
  owner->setPreferencesview(settings);
  owner->setPreferenceNotificationview(alerts);
  owner->grapharrayobj = history;
  if (YRIsTodayExtenstion::isTodayExtention()) return;

  owner->setStatusbarview(menuBar(nib, colors));
  auto* compact = nib.make<VKMStatusbarCompactviewMEM>();
  compact->buildContent(colors, history);
  auto* expanded = nib.make<VKMStatusbarExpandedviewMEM>();
  expanded->buildContent(colors, history);
  owner->setStatusbarcompactview(compact);
  owner->setStatusbarExpandedview(expanded);
}

}  // namespace

TV_REGISTER_NIB("VKMViewsControllerMEM", build)
