#pragma once
// A check run in a child process whose kernel fails a chosen system call (a
// seccomp filter): a file system that lacks a feature, or takes no new files,
// stands in so. Where no filter can be installed (a kernel without seccomp, a
// sandbox that forbids it, an architecture the filter is not written for) the
// check does not run and says why, for the test to skip:
//
//   const tvtest::ChildCheck run = tvtest::inChildWhereCallsFail({SYS_openat, 2, O_CREAT, EROFS}, [&] { ... });
//   if (!run.ran) GTEST_SKIP() << run.why;
//   EXPECT_TRUE(run.passed) << run.why;
#include <QString>
#include <functional>

namespace tvtest {

// An `error` that ends the process at the call instead (SIGSYS), as a kill
// would end it right before that step.
inline constexpr int kKillsTheProcess = -1;

// The kernel answers the system call `nr` with `error` when its argument
// `arg` (from 0) has any of the bits `flags`.
struct FailingCall {
  long nr;
  int arg;
  unsigned flags;
  int error;
};

struct ChildCheck {
  bool ran = false;     // the filter was installed and the check ran
  bool passed = false;  // and it held
  QString why;          // why it did not run, or how a check that failed ended
  int signal = 0;       // the signal that ended the child, if one did
};

// Runs `check` in a child process where `call` fails; the child's own
// output tells what failed in it.
ChildCheck inChildWhereCallsFail(const FailingCall& call, const std::function<bool()>& check);

// Makes the kernel answer `call` with its error in this process and the
// programs it runs (flags 0: every such call). For a child process only
// (QProcess::setChildProcessModifier): async-signal-safe, false when it
// could not, as where inChildWhereCallsFail does not run.
bool failCallsFromHere(const FailingCall& call);

// Makes every seccomp filter this process and its children install later
// fail with `error`, as a kernel without seccomp or a sandbox does. For a
// child process only (QProcess::setChildProcessModifier): async-signal-safe,
// false when it could not.
bool refuseSeccompFilters(int error);

}  // namespace tvtest
