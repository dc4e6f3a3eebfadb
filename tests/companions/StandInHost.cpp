// A stand-in for the application in the companions' tests: it becomes the
// instance (tv::SingleInstance "tallyvane") and writes the first message it
// gets to $TV_STANDIN_RECORD (a QDataStream string list), then quits. It
// quits on its own after 20 s.
#include "platform/desktop/SingleInstance.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QTimer>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  tv::SingleInstance instance(QStringLiteral("tallyvane"));
  if (!instance.listen()) return 1;
  const QString record = qEnvironmentVariable("TV_STANDIN_RECORD");
  QObject::connect(&instance, &tv::SingleInstance::messageReceived, &app, [record](const QStringList& message) {
    QFile file(record + QStringLiteral(".part"));
    if (file.open(QIODevice::WriteOnly)) {
      QDataStream out(&file);
      out << message;
      file.close();
      QFile::rename(file.fileName(), record);
    }
    QCoreApplication::quit();
  });
  QTimer::singleShot(20000, &app, &QCoreApplication::quit);
  return app.exec();
}
