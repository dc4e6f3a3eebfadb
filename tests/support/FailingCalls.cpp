/*
 * Builds small seccomp programs that answer chosen system calls with an errno or kill the process,
 * and installs them in the calling process. A filter cannot be taken off again, so
 * inChildWhereCallsFail forks first and gives up only the child to it. A pipe tells the parent
 * whether the filter went in, and the exit status tells how the check went. The two functions that
 * filter the caller itself share install() but drop the reason for a failure.
 */
#include "tests/support/FailingCalls.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvtest {
namespace {

// System call numbers are the architecture's own: the filter first checks
// that the call comes in as the one it was written for.
#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
// Zero means that no filter can be written here; the public functions test for it before they
// install anything.
constexpr unsigned kArch = 0;
#endif

// What the child tells its parent when it cannot install the filter.
struct Refusal {
  int step;  // 0 no new privileges, 1 the filter
  int error;
};

// Installs `filter` in the calling thread's process; the errno of the step
// that failed otherwise. Async-signal-safe.
bool install(sock_filter* filter, unsigned short length, Refusal* refusal) {
  sock_fprog program{length, filter};
  // Without this flag the kernel refuses a filter from a process that lacks CAP_SYS_ADMIN, so it
  // has to come before the seccomp call.
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    *refusal = {0, errno};
    return false;
  }
  if (::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) {
    *refusal = {1, errno};
    return false;
  }
  return true;
}

// Installs the filter that fails `call` (flags 0: every such call).
// Async-signal-safe.
bool installFailing(const FailingCall& call, Refusal* refusal) {
  const unsigned nr = static_cast<unsigned>(call.nr);
  // The kill marker is -1 and must not be merged into the errno answer: its bits would overwrite
  // the action in the upper half of the word.
  const unsigned answer = call.error == kKillsTheProcess ? SECCOMP_RET_KILL_PROCESS
                                                         : SECCOMP_RET_ERRNO | static_cast<unsigned>(call.error);
  if (call.flags == 0) {
    // Jump counts start at the following instruction. A foreign architecture skips 2 from the
    // third entry to ALLOW; a matching number skips 1, over ALLOW, to the answer. Inserting an
    // entry means recounting them.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 0, 2),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, answer),
    };
    return install(filter, static_cast<unsigned short>(std::size(filter)), refusal);
  }
  // As above, with a test of the argument: a foreign architecture (skip 4) and another call (skip
  // 2) both land on ALLOW, and a set flag skips over it. Arguments are 8 bytes each and one 32-bit
  // word is loaded, the low half on a little-endian machine, so flags above bit 31 cannot be
  // tested. For argument 2 the offset is 16 + 8 * 2 = 32.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 0, 4),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 2),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<unsigned>(offsetof(seccomp_data, args) + 8 * call.arg)),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, call.flags, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, answer),
  };
  return install(filter, static_cast<unsigned short>(std::size(filter)), refusal);
}

}  // namespace

ChildCheck inChildWhereCallsFail(const FailingCall& call, const std::function<bool()>& check) {
  ChildCheck result;
  if (kArch == 0) {
    result.why = QStringLiteral("the seccomp filter that stands in is written for x86-64 and AArch64 only");
    return result;
  }
  int report[2];
  // Close-on-exec keeps programs started by other threads of the parent from inheriting the write
  // end, which would hold back the end of file awaited below.
  if (::pipe2(report, O_CLOEXEC) != 0) {
    result.why = QStringLiteral("no pipe to the child: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    return result;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    result.why = QStringLiteral("no child: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    ::close(report[0]);
    ::close(report[1]);
    return result;
  }
  if (child == 0) {
    ::close(report[0]);
    Refusal refusal{};
    // A refusal is sent as one whole struct; success sends nothing, and closing the pipe says it.
    // The exit code 3 is not looked at, since the parent goes by the bytes it read. _exit skips
    // the exit handlers and stdio buffers copied from the parent.
    if (!installFailing(call, &refusal)) {
      [[maybe_unused]] const ssize_t written = ::write(report[1], &refusal, sizeof refusal);
      ::_exit(3);
    }
    // Closed before the check: a process it starts must not keep the parent waiting.
    ::close(report[1]);
    ::_exit(check() ? 0 : 1);
  }
  ::close(report[1]);
  Refusal refusal{};
  ssize_t got;
  // Blocks until the child reports or closes its end. The parent's own write end had to be closed
  // first, or the end of file would not come.
  while ((got = ::read(report[0], &refusal, sizeof refusal)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  int status = 0;
  // Reaps the child on both outcomes, so a refused filter leaves no zombie either.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (got == ssize_t(sizeof refusal)) {
    result.why = QStringLiteral("no seccomp filter can be installed here (%1: %2)")
                     .arg(refusal.step == 0 ? QStringLiteral("no new privileges") : QStringLiteral("seccomp"),
                          QString::fromLocal8Bit(strerror(refusal.error)));
    return result;
  }
  result.ran = true;
  // A child killed by a signal has not exited normally, so passed stays false; with
  // kKillsTheProcess the signal is SIGSYS, and the test reads it from result.signal.
  result.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
    result.why = QStringLiteral("the child ended by signal %1").arg(result.signal);
  }
  else if (!result.passed)
    result.why = QStringLiteral("the check failed in the child (its output above)");
  return result;
}

bool failCallsFromHere(const FailingCall& call) {
  Refusal refusal{};
  return kArch != 0 && installFailing(call, &refusal);
}

bool refuseSeccompFilters(int error) {
  if (kArch == 0) return false;
  const unsigned answer = SECCOMP_RET_ERRNO | static_cast<unsigned>(error);
  // Filters can be installed through seccomp() or prctl(PR_SET_SECCOMP), so both are answered.
  // seccomp skips 3 straight to the answer; prctl is judged by its first argument, and its other
  // uses, such as PR_SET_NO_NEW_PRIVS, reach ALLOW. A later install() therefore gets past its
  // first step and fails at the second.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 0, 6),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(SYS_seccomp), 3, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(SYS_prctl), 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PR_SET_SECCOMP, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, answer),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  Refusal refusal{};
  return install(filter, static_cast<unsigned short>(std::size(filter)), &refusal);
}

}  // namespace tvtest
