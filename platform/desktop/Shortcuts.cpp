/*
 * Starts a user's shortcut by name from one folder; run checks the name and hands the launch to a
 * queue, where runNow checks it again and starts the program.
 */
#include "platform/desktop/Shortcuts.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"

namespace tv::shortcuts {

QString folder() { return paths::userLibrary() + QStringLiteral("/Shortcuts"); }

bool isPlainName(const QString& name) {
  // A slash would let a name such as ../x point outside folder().
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

bool runNow(const QString& name) {
  if (!isPlainName(name)) return false;
  // Nobody reads the output: it goes nowhere, so a chatty shortcut never blocks.
  return process::startDetached(folder() + QLatin1Char('/') + name, {QStringLiteral("run"), name}, folder());
}

bool run(const QString& name) {
  if (!isPlainName(name)) {
    log(QStringLiteral("Refusing to run the shortcut \"%1\": not a plain name").arg(forLog(name)));
    return false;
  }
  // The name is captured by copy because run can return before the launch.
  dispatch::globalAsync([name] { runNow(name); });
  return true;
}

}  // namespace tv::shortcuts
