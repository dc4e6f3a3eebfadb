/*
 * Hands work to the main thread through Qt's queued calls, or to the global thread pool. Without
 * an application object, mainAsync drops the work and mainSync runs it on the caller's thread.
 */
#include "platform/core/Dispatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

namespace tv::dispatch {

bool isMainThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void mainAsync(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void mainAsync(const QObject* context, std::function<void()> fn) {
  if (!context) return;
  QPointer<const QObject> guard(context);
  // The guard is tested on the main thread right before the call, so a context destroyed on that
  // thread cannot vanish in between.
  mainAsync([guard, fn = std::move(fn)] {
    if (guard) fn();
  });
}

void mainSync(const std::function<void()>& fn) {
  // A blocking queued call to the caller's own thread would deadlock.
  if (isMainThread() || !QCoreApplication::instance()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::BlockingQueuedConnection);
}

void globalAsync(std::function<void()> fn, Priority priority) {
  QThreadPool::globalInstance()->start(QRunnable::create(std::move(fn)), static_cast<int>(priority));
}

Clock::TimerId after(double seconds, std::function<void()> fn) {
  return Clock::current().startTimer(seconds, false, std::move(fn));
}

}  // namespace tv::dispatch
