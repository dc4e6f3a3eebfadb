// Starts Qt on the platform named by "-platform NAME", as a program's start
// would, for a start that must know before it commits: where the platform
// cannot start, Qt ends the whole process inside QGuiApplication (a plugin's
// qFatal, no plugin that could be made), which nothing can catch.
//
//   tvplatformcheck PARENT_PID -platform NAME[:ARGUMENTS]
//
// Writes "started" to descriptor 3 where Qt started on it with a screen and
// made a window there (minimalegl ends the process only then); otherwise
// what stood in the way, one line (Qt's own fatal message, or that there is
// no screen). The window is never shown: nothing is drawn, so no
// display is taken over (eglfs sets a screen's mode at its first frame).
// Ends with the process that asked.
#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWindow>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int kReport = 3;

void report(const QByteArray& line) {
  QByteArray text = line.trimmed();
  text.replace('\n', ' ');
  text += '\n';
  for (qsizetype done = 0; done < text.size();) {
    const ssize_t n = ::write(kReport, text.constData() + done, size_t(text.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += n;
  }
}

// Qt's last word before it would abort: said, and the process ends here,
// with no core dump. The rest is nobody's business (standard error is
// /dev/null).
void keepFatal(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) return;
  report(message.toLocal8Bit());
  ::_exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // Gone with the start that asked, however it ends; a start already gone
  // has nothing to ask.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != pid_t(std::atoll(argv[1]))) return 2;
  // A plugin that crashes leaves no core dump for each start that asks.
  ::prctl(PR_SET_DUMPABLE, 0);
  // Nothing Qt's platform starts (a helper, a driver's program) keeps the
  // report open after this process.
  ::fcntl(kReport, F_SETFD, FD_CLOEXEC);
  qInstallMessageHandler(keepFatal);
  QGuiApplication app(argc, argv);
  // A platform that starts without a screen (linuxfb without a frame
  // buffer) cannot show a window: the first one made would end the process.
  if (!QGuiApplication::primaryScreen()) {
    report("it finds no screen");
    return 1;
  }
  // A window as a widget's: drawn by the processor.
  QWindow window;
  window.setSurfaceType(QSurface::RasterSurface);
  window.create();
  if (!window.handle()) {
    report("it makes no window");
    return 1;
  }
  report("started");
  return 0;
}
