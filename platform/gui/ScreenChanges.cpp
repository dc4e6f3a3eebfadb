/*
 * Funnels the events of the present screens, and of those added later, into one single-shot timer
 * whose timeout is the changed signal.
 */
#include "platform/gui/ScreenChanges.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace tv {

ScreenChanges::ScreenChanges(QObject* parent) : QObject(parent), settle_(new QTimer(this)) {
  settle_->setSingleShot(true);
  settle_->setInterval(SettleMs);
  connect(settle_, &QTimer::timeout, this, &ScreenChanges::changed);
  for (QScreen* screen : QGuiApplication::screens()) follow(screen);
  connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
    // A new screen must be followed here, since the constructor's loop saw only those present
    // then.
    follow(screen);
    schedule();
  });
  connect(qApp, &QGuiApplication::screenRemoved, this, &ScreenChanges::schedule);
  connect(qApp, &QGuiApplication::primaryScreenChanged, this, &ScreenChanges::schedule);
}

void ScreenChanges::follow(QScreen* screen) {
  // The frame alone: a desktop panel changing the usable area is no change
  // of the screens.
  connect(screen, &QScreen::geometryChanged, this, &ScreenChanges::schedule, Qt::UniqueConnection);
}

// Starting a running timer restarts it: events at 0, 100 and 200 ms give one signal at about 450.
void ScreenChanges::schedule() { settle_->start(); }

}  // namespace tv
