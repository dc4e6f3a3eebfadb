#include "tools/support/ToolApplication.h"

#include "platform/core/Process.h"

namespace tvtool {

namespace detail {
Prepared::Prepared(const Start& start) {
  if (start.offscreen_ && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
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

Application::Application(int& argc, char** argv, const Start& start)
    : detail::Prepared(start), QApplication(argc, argv) {}

void ModuleTable::insert(const QString& id, QObject* module) {
  modules_.insert(id, QVariant::fromValue(module));
  Q_EMIT modulesChanged(modules_);
}

}  // namespace tvtool
