// The nib of VKMViewsControllerNET: the menu-bar view, the two panels, the
// settings pane with its controls and the alerts pane, sharing one colour
// object and one two-series history (download, upload).
#include "common/kit/KPColorGridView.h"
#include "common/kit/KPColorWell.h"
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGaugeview.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/kit/VKMMenuBarDoubleText.h"
#include "common/kit/VKMMenubarIndicatorsView.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "modules/network/VKMButtonNET.h"
#include "modules/network/VKMMatrixNET.h"
#include "modules/network/VKMPopUpButtonNET.h"
#include "modules/network/VKMPreferenceNotificationviewNET.h"
#include "modules/network/VKMPreferencesModuleviewNET.h"
#include "modules/network/VKMStatusbarCompactviewNET.h"
#include "modules/network/VKMStatusbarExpandedviewNET.h"
#include "modules/network/VKMStatusbarviewNET.h"
#include "modules/network/VKMTextFieldNET.h"
#include "modules/network/VKMViewsControllerNET.h"
#include "platform/bundle/Nib.h"

#include <QPointer>
#include <vector>

namespace {

void buildStatusbar(tv::NibLoading& nib, VKMStatusbarviewNET* view, VKMColor* colors) {
  view->resize(80, 22);
  auto* arrows = nib.make<VKMMenubarIndicatorsView>(QRectF(0, 3.5, 8, 15), view);
  auto* name = nib.make<VKMModuleNameStatusBarView>(QRectF(8, 0, 10, 22), view);
  auto* texts = nib.make<VKMMenuBarDoubleText>(QRectF(18, 0, 46, 22), view);
  for (bool up : {true, false}) {
    auto* field = nib.make<tv::TextField>(texts);
    field->makeLabel();
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFrame(QRectF(0, 0, 46, 17));
    up ? texts->setTextFieldUp(field) : texts->setTextFieldDown(field);
  }
  auto* gauge = nib.make<VKMGaugeview>(QRectF(65, 0, 20, 22), view);
  view->colorObject = colors;
  view->upDownView = arrows;
  view->upDownTextView = texts;
  view->gaugeView = gauge;
  view->label3LettersContainer = name;
}

VKMTextFieldNET* caption(tv::NibLoading& nib, QWidget* pane, const char* key, const QRectF& frame) {
  auto* c = nib.make<VKMTextFieldNET>(frame, pane);
  c->makeLabel();
  c->setStringValue(QString::fromLatin1(key));
  return c;
}

// The cells (or items) are made in tag order: a cell's row, an item's index, is its tag.
VKMMatrixNET* matrix(tv::NibLoading& nib, QWidget* pane, const QRectF& frame, const std::vector<const char*>& titles) {
  auto* m = nib.make<VKMMatrixNET>(frame, qint64(titles.size()), 1, tv::Button::Type::Radio, pane);
  m->setCellSize(QSizeF(frame.width(), 18));
  for (qint64 i = 0; i < qint64(titles.size()); ++i) m->cellAtRow(i, 0)->setTitle(QString::fromLatin1(titles[size_t(i)]));
  return m;
}

VKMPopUpButtonNET* popUp(tv::NibLoading& nib, QWidget* pane, const QRectF& frame, const std::vector<const char*>& titles) {
  auto* p = nib.make<VKMPopUpButtonNET>(pane);
  p->setFrame(frame);
  for (const char* t : titles) p->addItem(QString::fromLatin1(t));
  return p;
}

VKMButtonNET* checkBox(tv::NibLoading& nib, QWidget* pane, const char* title, const QRectF& frame, int state) {
  auto* b = nib.make<VKMButtonNET>(QString::fromLatin1(title), tv::Button::Type::Switch, pane);
  b->setFrame(frame);
  b->setState(state);
  return b;
}

template <class Control, class Signal>
void act(Control* control, Signal signal, VKMViewsControllerNET* owner, void (VKMViewsControllerNET::*action)(QObject*)) {
  QPointer<VKMViewsControllerNET> target(owner);
  QObject::connect(control, signal, owner, [target, control, action] {
    if (target) (target.data()->*action)(control);
  });
}

// The settings pane; its controls call the owner's actions when the user
// changes them (not when the owner sets them).
void buildPreferences(tv::NibLoading& nib, VKMPreferencesModuleviewNET* pane, VKMViewsControllerNET* owner) {
  pane->resize(440, 330);
  const double top = 330;
  caption(nib, pane, "Menu bar:", QRectF(20, top - 36, 170, 18));
  auto* text = matrix(nib, pane, QRectF(190, top - 60, 230, 38), {"Hide rates", "Show rates"});
  text->selectCellAtRow(1);
  auto* name = checkBox(nib, pane, "Show module name", QRectF(190, top - 84, 230, 18), 0);
  auto* gauge = checkBox(nib, pane, "Show graph", QRectF(190, top - 106, 230, 18), 0);
  caption(nib, pane, "Indicators:", QRectF(20, top - 134, 170, 18));
  auto* shape = popUp(nib, pane, QRectF(190, top - 136, 180, 22), {"Arrows", "Circles", "Rounded squares", "None"});
  auto* mode = matrix(nib, pane, QRectF(190, top - 218, 230, 76),
                      {"Plain", "Coloured", "Coloured by activity", "Plain by activity"});
  mode->selectCellAtRow(0);
  caption(nib, pane, "Download colour:", QRectF(20, top - 244, 170, 18));
  auto* incoming = nib.make<KPColorWell>(QRectF(190, top - 248, 44, 24), pane);
  caption(nib, pane, "Upload colour:", QRectF(250, top - 244, 100, 18));
  auto* outgoing = nib.make<KPColorWell>(QRectF(360, top - 248, 44, 24), pane);
  auto* low = checkBox(nib, pane, "Hide traffic below 1 KB/s", QRectF(190, top - 274, 230, 18), 0);
  caption(nib, pane, "Graph style:", QRectF(20, top - 300, 170, 18));
  auto* style = popUp(nib, pane, QRectF(190, top - 302, 120, 22), {"Single", "Mirrored", "Opposite", "Stacked"});
  auto* graph = checkBox(nib, pane, "Show graph in panels", QRectF(316, top - 300, 124, 18), 0);
  caption(nib, pane, "Unit:", QRectF(20, top - 326, 170, 18));
  auto* unit = popUp(nib, pane, QRectF(190, top - 328, 180, 22), {"Bytes per second", "Bits per second"});
  if (!owner) return;
  owner->showDisplayTextButton = text;
  owner->showModuleName = name;
  owner->showGauge = gauge;
  owner->popUpStyle = shape;
  owner->showDisplayButton = mode;
  owner->kpColorWellIncoming = incoming;
  owner->kpColorWellOutgoing = outgoing;
  owner->btnNotShowLowTraffic = low;
  owner->popupGaugeType = style;
  owner->btnShowGraph = graph;
  owner->popupUnitTraffic = unit;
  for (tv::Button* cell : text->cells())
    act(cell, &QAbstractButton::clicked, owner, &VKMViewsControllerNET::actionMatrixButtonMenuBarText);
  for (tv::Button* cell : mode->cells())
    act(cell, &QAbstractButton::clicked, owner, &VKMViewsControllerNET::actionSelectBarDisplay);
  act(name, &QAbstractButton::clicked, owner, &VKMViewsControllerNET::actionSelectShowLabel3Letters);
  act(gauge, &QAbstractButton::clicked, owner, &VKMViewsControllerNET::actionSelectShowGauge);
  act(low, &QAbstractButton::clicked, owner, &VKMViewsControllerNET::actionSelectNotShowLowTraffic);
  act(graph, &QAbstractButton::clicked, owner, &VKMViewsControllerNET::actionSelectShowGraph);
  act(shape, &QComboBox::activated, owner, &VKMViewsControllerNET::actionSelectShapeStyle);
  act(style, &QComboBox::activated, owner, &VKMViewsControllerNET::actionSelectGaugeType);
  act(unit, &QComboBox::activated, owner, &VKMViewsControllerNET::actionSelectUnitTraffic);
}

void build(tv::NibLoading& nib) {
  auto* owner = qobject_cast<VKMViewsControllerNET*>(nib.owner());
  auto* colors = nib.make<VKMColor>();
  auto* history = nib.make<VKMGraphArrays>();
  auto* root = nib.make<QWidget>();
  auto* statusbar = nib.make<VKMStatusbarviewNET>();
  buildStatusbar(nib, statusbar, colors);
  auto* compact = nib.make<VKMStatusbarCompactviewNET>();
  compact->buildContent(colors, history);
  auto* expanded = nib.make<VKMStatusbarExpandedviewNET>();
  expanded->buildContent(colors, history);
  auto* preferences = nib.make<VKMPreferencesModuleviewNET>();
  buildPreferences(nib, preferences, owner);
  auto* alerts = nib.make<VKMPreferenceNotificationviewNET>();
  if (!owner) return;
  // The history and the colour object live as long as the view controller.
  colors->setParent(owner);
  history->setParent(owner);
  owner->grapharrayobj = history;
  owner->setView(root);
  owner->setStatusbarview(statusbar);
  owner->setStatusbarcompactview(compact);
  owner->setStatusbarExpandedview(expanded);
  owner->setPreferencesview(preferences);
  owner->setPreferenceNotificationview(alerts);
}

}  // namespace

TV_REGISTER_NIB("VKMViewsControllerNET", build)
