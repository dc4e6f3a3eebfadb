// A plugin that only carries metadata, as Qt's platform plugins do: the
// platform check reads it from the file and never loads it. One more, the
// platform "tvstuck", never returns once loaded, as a plugin held by a
// driver: it writes its process id to the file TV_STUCK_PLATFORM_PID names
// and waits.
#include <QObject>
#include <QtPlugin>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

class FakePlatformPlugin : public QObject {
  Q_OBJECT
#if TV_FAKE_KIND == 1
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE "wayland.json")
#elif TV_FAKE_KIND == 2
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE "xcb.json")
#elif TV_FAKE_KIND == 4
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE "stuck.json")
#else
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformThemeFactoryInterface.5.1" FILE "wayland.json")
#endif
};

#if TV_FAKE_KIND == 4
namespace {
struct Stuck {
  Stuck() {
    if (const char* file = std::getenv("TV_STUCK_PLATFORM_PID")) {
      // Whole or not at all: the test reads it as soon as it is there.
      const std::string part = std::string(file) + ".part";
      const std::string pid = std::to_string(::getpid());
      const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd >= 0 && ::write(fd, pid.data(), pid.size()) == ssize_t(pid.size()) && ::close(fd) == 0)
        std::rename(part.c_str(), file);
    }
    for (;;) ::pause();
  }
} stuck;
}  // namespace
#endif

#include "FakePlatformPlugin.moc"
