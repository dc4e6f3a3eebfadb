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

template <class Button>
Button* checkBox(tv::NibLoading& nib, QWidget* pane, const QString& title, const QRectF& frame, int state) {
  auto* b = nib.make<Button>(title, tv::Button::Type::Switch, pane);
  b->setFrame(frame);
  b->setState(state);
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

// Calls `action` with the control when the user changes it (a matrix: any of
// its cells clicked; a pop-up: an item chosen; a button: clicked), not when
// code sets it. Nothing happens once `owner` is gone.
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
  } else {
    QObject::connect(control, &QAbstractButton::clicked, owner, call);
  }
}

}  // namespace vkm::pane
