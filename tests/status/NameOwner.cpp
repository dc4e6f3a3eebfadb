// Owns a bus name on the session bus until killed, printing "ready" once it
// does: the tray host tests run it under the names of real tray hosts.
#include <QCoreApplication>
#include <QDBusConnection>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2 || !QDBusConnection::sessionBus().registerService(QString::fromLocal8Bit(argv[1]))) return 1;
  std::puts("ready");
  std::fflush(stdout);
  return app.exec();
}
