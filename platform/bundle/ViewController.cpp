#include "platform/bundle/ViewController.h"

#include "platform/bundle/Bundle.h"
#include "platform/bundle/Nib.h"
#include "platform/core/Log.h"

namespace tv {

ViewController::ViewController(QObject* parent) : QObject(parent) {}

ViewController::~ViewController() {
  // The nib's objects go in the reverse order of their making; one that was
  // given a parent since belongs to that parent now.
  for (qsizetype i = topLevelObjects_.size() - 1; i >= 0; --i)
    if (QObject* o = topLevelObjects_[i]; o && !o->parent()) delete o;
}

void ViewController::initWithNibName(const QString& nibName, Bundle* nibBundle) {
  nibName_ = nibName;
  nibBundle_ = nibBundle;
}

QWidget* ViewController::view() {
  if (!viewLoaded_) loadView();
  return view_;
}

void ViewController::loadView() {
  if (viewLoaded_) return;
  viewLoaded_ = true;
  if (!nibName_.isEmpty() && !Nib::load(nibName_, nibBundle_, this, &topLevelObjects_)) {
    Bundle* b = nibBundle_ ? nibBundle_ : Bundle::mainBundle();
    log(QStringLiteral("Could not load the nib \"%1\" of bundle %2").arg(nibName_, b->bundlePath()));
  }
  viewDidLoad();
}

}  // namespace tv
