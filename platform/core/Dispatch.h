#pragma once
// The platform's queues: the main queue is the Qt main thread's event loop, the
// global queues are the global thread pool, ordered by priority.
#include "platform/core/Clock.h"

#include <QObject>
#include <functional>

namespace tv::dispatch {

enum class Priority { Background = 0, Low = 1, Default = 2, High = 3 };

bool isMainThread();
// Queues `fn` on the main thread; it runs after the caller returns to the loop.
void mainAsync(std::function<void()> fn);
// The same, dropped when `context` is destroyed before it runs.
void mainAsync(const QObject* context, std::function<void()> fn);
// Runs `fn` on the main thread now when already there, else queues it and waits.
void mainSync(const std::function<void()>& fn);
void globalAsync(std::function<void()> fn, Priority priority = Priority::Default);
// One shot on the main thread after `seconds`, through Clock::current().
Clock::TimerId after(double seconds, std::function<void()> fn);

}  // namespace tv::dispatch
