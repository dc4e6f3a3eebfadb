/*
 * Builds three stacked labels on waking, then replays the stored name and colour object through
 * their own setters. A signal connection, at most one at a time, recolours the letters whenever
 * the colour object reports a change.
 */
#include "common/kit/VKMModuleNameStatusBarView.h"

#include "platform/gui/Font.h"

VKMModuleNameStatusBarView::VKMModuleNameStatusBarView(QWidget* parent) : tv::View(parent) {}

VKMModuleNameStatusBarView::VKMModuleNameStatusBarView(const QRectF& frame, QWidget* parent)
    : VKMModuleNameStatusBarView(parent) {
  setFrame(frame);
}

// Disconnects while the members still exist; Qt's own cleanup would come only later, in the base
// destructor.
VKMModuleNameStatusBarView::~VKMModuleNameStatusBarView() { unbind(); }

void VKMModuleNameStatusBarView::awakeFromNib() {
  const QRectF f = frame();
  setFrame(QRectF(f.x(), f.y(), 10, f.height()));
  // The letters are wider than the column and reach past its right edge.
  const QRectF frames[] = {{1, 9, 14, 11}, {1, 4, 14, 11}, {1, -1, 14, 11}};
  QPointer<tv::TextField>* letters[] = {&letterTop_, &letterMiddle_, &letterBottom_};
  const QFont font = tv::systemFont(tv::fontWeight::Bold, 6);
  for (int i = 0; i < 3; ++i) {
    auto* label = new tv::TextField();
    label->makeLabel();
    label->setFont(font);
    *letters[i] = label;
    addSubview(label);
    // Each frame starts 5 points below the last but is 11 high, so neighbouring frames overlap.
    label->setFrame(frames[i]);
  }
  setThreeLetterName(threeLetterName_);
  setColorObject(colorObject_);
}

void VKMModuleNameStatusBarView::setThreeLetterName(const QString& name) {
  threeLetterName_ = name;
  if (name.size() < 3) return;
  if (letterTop_) letterTop_->setStringValue(name.mid(0, 1).toUpper());
  if (letterMiddle_) letterMiddle_->setStringValue(name.mid(1, 1).toUpper());
  if (letterBottom_) letterBottom_->setStringValue(name.mid(2, 1).toUpper());
}

void VKMModuleNameStatusBarView::setColorObject(VKMColor* colorObject) {
  colorObject_ = colorObject;
  // Before waking the object is only stored; awakeFromNib calls this again once the letters exist.
  if (!letterTop_ || !letterMiddle_ || !letterBottom_ || !colorObject) return;
  // Otherwise the former object would still trigger recolouring, and setting the same one twice
  // would connect it twice.
  unbind();
  auto apply = [this] {
    if (!colorObject_) return;
    const QColor c = colorObject_->statusLabelColor();
    for (tv::TextField* l : {letterTop_.data(), letterMiddle_.data(), letterBottom_.data()})
      if (l) l->setTextColor(c);
  };
  // The signal reports only later changes, so the current colour is applied once by hand.
  apply();
  binding_ = connect(colorObject, &VKMColor::statusLabelColorChanged, this, apply);
}

void VKMModuleNameStatusBarView::unbind() {
  if (binding_) disconnect(binding_);
  binding_ = {};
}
