// A process told to quit by a signal that then goes on as its argument says,
// for the quit's watch (the bound in milliseconds as the second argument):
//   stuck    waits for what never comes, outside any event loop (as the main
//            thread does for a bus daemon frozen as Qt connects)
//   working  works outside any event loop for three bounds, then ends (a
//            slow start or teardown on a busy machine)
//   waiting  its event loop waits three bounds before the quit goes on (a
//            quit step that takes its time)
//   early    the signal comes before the event loop exists, and is heard
//            once it runs
//   nohup    SIGHUP was ignored as it started, SIGTERM then quits it
// Prints "heard SIG..." for each signal its handler is given, "worked" once
// its work is done; status 0 where it ends by itself.
#include "platform/core/Process.h"

#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <future>
#include <poll.h>

namespace {

double secondsOn(clockid_t clock) {
  timespec t{};
  ::clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const char* how = argc > 1 ? argv[1] : "";
  const int bound = argc > 2 ? std::atoi(argv[2]) : tv::process::kQuitBoundMs;
  if (std::strcmp(how, "nohup") == 0) std::signal(SIGHUP, SIG_IGN);
  tv::process::catchTerminationSignals(bound);

  if (std::strcmp(how, "stuck") == 0) {
    std::raise(SIGTERM);
    std::promise<void> never;
    never.get_future().wait();
  }
  if (std::strcmp(how, "working") == 0) {
    std::raise(SIGTERM);
    const double until = secondsOn(CLOCK_MONOTONIC) + 3 * bound / 1000.0;
    volatile unsigned long long sum = 0;
    while (secondsOn(CLOCK_MONOTONIC) < until) sum = sum + 1;
    std::puts("worked");
    return 0;
  }
  if (std::strcmp(how, "early") == 0) {
    std::raise(SIGTERM);
    // Told at once, before any loop hears it.
    pollfd came{tv::process::terminationDescriptor(), POLLIN, 0};
    if (!tv::process::terminationRequested() || ::poll(&came, 1, 0) != 1) return 3;
  }
  if (std::strcmp(how, "nohup") == 0) {
    std::raise(SIGHUP);
    if (tv::process::terminationRequested()) return 3;
  }

  QCoreApplication app(argc, argv);
  tv::process::onTerminationSignal([bound, how](int signal) {
    std::printf("heard SIG%s\n", sigabbrev_np(signal));
    std::fflush(stdout);
    if (std::strcmp(how, "waiting") == 0)
      QTimer::singleShot(3 * bound, [] { QCoreApplication::quit(); });
    else
      QCoreApplication::quit();
  });
  if (std::strcmp(how, "waiting") == 0 || std::strcmp(how, "nohup") == 0)
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
  return app.exec();
}
