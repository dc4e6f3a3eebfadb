#include "platform/desktop/Shortcuts.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <QProcess>

namespace tv::shortcuts {

QString folder() { return paths::userLibrary() + QStringLiteral("/Shortcuts"); }

bool isPlainName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

bool runNow(const QString& name) {
  if (!isPlainName(name)) return false;
  QProcess process;
  process.setProgram(folder() + QLatin1Char('/') + name);
  process.setArguments({QStringLiteral("run"), name});
  process.setWorkingDirectory(folder());
  // Nobody reads the output: send it nowhere, so a chatty shortcut never blocks.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  return process.startDetached();
}

bool run(const QString& name) {
  if (!isPlainName(name)) {
    log(QStringLiteral("Refusing to run the shortcut \"%1\": not a plain name").arg(name));
    return false;
  }
  dispatch::globalAsync([name] { runNow(name); });
  return true;
}

}  // namespace tv::shortcuts
