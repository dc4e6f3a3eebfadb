#pragma once
// Builders for the controls of a module's settings pane, as the modules' nibs
// lay them out: captions, radio matrices with tagged cells, check boxes and
// pop-ups with tagged items. The control classes are the module's own
// localising subclasses, so their titles come from the module's table.
#include "common/kit/VKMControlTags.h"
#include "platform/bundle/Nib.h"
#include "platform/gui/Button.h"
#include "platform/gui/Matrix.h"
#include "platform/gui/PopUpButton.h"
#include "platform/gui/TextField.h"

#include <QPointer>
#include <functional>

#include <QRectF>
#include <QString>
#include <utility>
#include <vector>

namespace vkm::pane {

template <class Field>
Field* caption(tv::NibLoading& nib, QWidget* pane, const QString& text, const QRectF& frame) {
  auto* c = nib.make<Field>(frame, pane);
  c->makeLabel();
  c->setStringValue(text);
  return c;
}

// One column of radio cells, tagged in order from 0.
template <class Matrix>
Matrix* radioColumn(tv::NibLoading& nib, QWidget* pane, const QRectF& frame, const QStringList& titles) {
  auto* m = nib.make<Matrix>(frame, qint64(titles.size()), 1, tv::Button::Type::Radio, pane);
  m->setCellSize(QSizeF(frame.width(), 18));
  for (qint64 i = 0; i < qint64(titles.size()); ++i) {
    tv::Button* cell = m->cellAtRow(i, 0);
    cell->setTitle(titles.at(i));
    vkm::setCellTag(cell, i);
  }
  return m;
}

// One column of radio cells with their own tags, the first one selected
// unless `selectFirst` is false (then none is until the settings say).
template <class Matrix>
Matrix* taggedRadioColumn(tv::NibLoading& nib, QWidget* pane, const QRectF& frame,
                          const std::vector<std::pair<QString, qint64>>& cells, bool selectFirst = true) {
  auto* m = nib.make<Matrix>(frame, qint64(cells.size()), 1, tv::Button::Type::Radio, pane);
  m->setCellSize(QSizeF(frame.width(), 18));
  for (qint64 i = 0; i < qint64(cells.size()); ++i) {
    tv::Button* cell = m->cellAtRow(i, 0);
    cell->setTitle(cells.at(size_t(i)).first);
    vkm::setCellTag(cell, cells.at(size_t(i)).second);
  }
  if (selectFirst) m->selectCellAtRow(0, 0);
  return m;
}

template <class Button>
Button* checkBox(tv::NibLoading& nib, QWidget* pane, const QString& title, const QRectF& frame, int state) {
  auto* b = nib.make<Button>(title, tv::Button::Type::Switch, pane);
  b->setFrame(frame);
  b->setState(state);
  return b;
}

template <class Button>
Button* pushButton(tv::NibLoading& nib, QWidget* pane, const QString& title, const QRectF& frame) {
  auto* b = nib.make<Button>(title, tv::Button::Type::MomentaryPushIn, pane);
  b->setFrame(frame);
  return b;
}

template <class PopUp>
PopUp* taggedPopUp(tv::NibLoading& nib, QWidget* pane, const QRectF& frame,
                   const std::vector<std::pair<QString, qint64>>& items) {
  auto* p = nib.make<PopUp>(pane);
  p->setFrame(frame);
  vkm::addTaggedItems(p, items);
  return p;
}

// The same controls made in code, by a pane that builds its own content.
template <class Button>
Button* checkBox(QWidget* pane, const QString& title, const QRectF& frame, int state = 0) {
  auto* b = new Button(title, tv::Button::Type::Switch, pane);
  b->setFrame(frame);
  b->setState(state);
  return b;
}

template <class Button>
Button* pushButton(QWidget* pane, const QString& title, const QRectF& frame) {
  auto* b = new Button(title, tv::Button::Type::MomentaryPushIn, pane);
  b->setFrame(frame);
  return b;
}

template <class Field>
Field* caption(QWidget* pane, const QString& text, const QRectF& frame) {
  auto* c = new Field(frame, pane);
  c->makeLabel();
  c->setStringValue(text);
  return c;
}

template <class PopUp>
PopUp* taggedPopUp(QWidget* pane, const QRectF& frame, const std::vector<std::pair<QString, qint64>>& items = {}) {
  auto* p = new PopUp(pane);
  p->setFrame(frame);
  vkm::addTaggedItems(p, items);
  return p;
}

// An alerts pane's level: "N%" items tagged N with `selected` chosen, disabled
// until its check box is on.
template <class PopUp>
PopUp* percentPopUp(QWidget* pane, const std::vector<qint64>& percents, qint64 selected, const QRectF& frame) {
  auto* p = new PopUp(pane);
  std::vector<std::pair<QString, qint64>> items;
  for (qint64 percent : percents) items.emplace_back(QStringLiteral("%1%").arg(percent), percent);
  vkm::addTaggedItems(p, items);
  vkm::selectItemWithTag(p, selected);
  p->setFrame(frame);
  p->setEnabled(false);
  return p;
}

// Percentages from `from` to `to` in steps of `step`.
inline std::vector<qint64> percentSteps(qint64 from, qint64 to, qint64 step = 5) {
  std::vector<qint64> out;
  for (qint64 p = from; p <= to; p += step) out.push_back(p);
  return out;
}

// An alerts pane's shortcut row: the "Run the shortcut" box at x, the name
// field after it up to 350 and the "Test" button at 354; `y` is the button's.
template <class Button>
struct ShortcutRow {
  Button* active = nullptr;
  tv::TextField* name = nullptr;
  Button* test = nullptr;
};
template <class Button>
ShortcutRow<Button> shortcutRow(QWidget* pane, double x, double y) {
  ShortcutRow<Button> row;
  row.active = checkBox<Button>(pane, QStringLiteral("Run the shortcut"), QRectF(x, y + 4, 140, 20));
  row.name = new tv::TextField(QRectF(x + 144, y + 2, 350 - (x + 144), 22), pane);
  row.test = pushButton<Button>(pane, QStringLiteral("Test"), QRectF(354, y, 56, 26));
  return row;
}

// Calls `action` with the control when the user changes it (a matrix: any of
// its cells clicked; a pop-up: an item chosen; a text field: editing
// finished; a button: clicked), not when code sets it. Nothing happens once
// `owner` is gone.
template <class Owner, class Control>
void onUserChange(Control* control, Owner* owner, void (Owner::*action)(QObject*)) {
  QPointer<Owner> target(owner);
  auto call = [target, control, action] {
    if (target) (target->*action)(control);
  };
  if constexpr (std::is_base_of_v<tv::Matrix, Control>) {
    for (tv::Button* cell : control->cells()) QObject::connect(cell, &QAbstractButton::clicked, owner, call);
  } else if constexpr (std::is_base_of_v<tv::PopUpButton, Control>) {
    QObject::connect(control, &QComboBox::activated, owner, call);
  } else if constexpr (std::is_base_of_v<QLineEdit, Control>) {
    QObject::connect(control, &QLineEdit::editingFinished, owner, call);
  } else {
    QObject::connect(control, &QAbstractButton::clicked, owner, call);
  }
}

// A control and its owner: the owner's outlet holds the control, and the
// owner's action hears the user's changes to it (onUserChange).
template <class Owner, class Outlet, class Control>
void connectControl(Owner* owner, Outlet& outlet, Control* control, void (Owner::*action)(QObject*)) {
  outlet = control;
  onUserChange(control, owner, action);
}

}  // namespace vkm::pane
