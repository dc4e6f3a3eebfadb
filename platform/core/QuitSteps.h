#pragma once
// Last work a quit waits for (a desktop service told our keys are free, the
// tray letting our items go), done while the event loop still runs: never in
// a loop of its own, where timers, deferred deletes and the bus's answers
// would run in the middle of whatever asked. A quit asked from anywhere
// (QCoreApplication::quit(): the Quit item, a logout, a termination signal)
// is held until every step has said it is done, or the longest bound of the
// steps has passed, then goes on. Main thread.
#include <QObject>
#include <functional>

namespace tv::quitSteps {

// Adds a step: at a quit, `step` runs with a `done` to call once finished
// (at once, or later from the event loop; a second call counts for nothing).
// The quit waits for it at most `boundMs`. A step whose `owner` is gone is
// not run. Needs a QCoreApplication.
void add(const QObject* owner, int boundMs, std::function<void(std::function<void()> done)> step);

}  // namespace tv::quitSteps
