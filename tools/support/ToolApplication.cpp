#include "tools/support/ToolApplication.h"

#include "platform/core/Process.h"
#include "platform/gui/Session.h"

#include <cstdlib>
#include <cstring>

namespace tvtool {

namespace detail {
Prepared::Prepared(const Start& start, const char* program) {
  if (start.offscreen_ && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // On a display: a platform that can start there, or one line and out
  // (Qt would abort).
  if (!start.offscreen_ && tv::session::prepareStart(program, start.placesWindows_) != tv::session::Prepared::Ready)
    std::exit(1);
  const bool own = start.home_ == Start::Home::Private ||
                   (start.home_ == Start::Home::PrivateUnlessGiven && !qEnvironmentVariableIsSet("TALLYVANE_HOME"));
  if (own) {
    home_.emplace();
    qputenv("TALLYVANE_HOME", home_->path().toUtf8());
  }
  tv::process::setKind(tv::process::Kind::Application);
  if (!start.mainBundleIdentifier_.isEmpty()) tv::process::setMainBundleIdentifier(start.mainBundleIdentifier_);
}
}  // namespace detail

namespace {
// The tool's name, as its lines begin.
const char* programName(int argc, char** argv) {
  if (argc < 1) return "tool";
  const char* slash = std::strrchr(argv[0], '/');
  return slash ? slash + 1 : argv[0];
}
}  // namespace

Application::Application(int& argc, char** argv, const Start& start)
    : detail::Prepared(start, programName(argc, argv)), QApplication(argc, argv) {}

void ModuleTable::insert(const QString& id, QObject* module) {
  modules_.insert(id, QVariant::fromValue(module));
  Q_EMIT modulesChanged(modules_);
}

}  // namespace tvtool
