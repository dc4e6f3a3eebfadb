#pragma once
// Application bundles made on the fly and a private runtime folder for the
// instance socket.
#include "tests/support/TestSupport.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace companions {

// <bundle>/Contents/Info.plist with the identifier and executable name, and
// Contents/MacOS/<executable> a copy of `program` (none when empty).
void makeBundle(const QString& bundle, const QString& identifier, const QString& executable,
                const QString& program = {});

// $XDG_RUNTIME_DIR pointed at a private folder of its own for its lifetime, so
// the instance socket ("tallyvane.sock") is the test's alone.
class PrivateRuntime {
 public:
  PrivateRuntime();
  QString path() const { return dir_.path() + QStringLiteral("/run"); }
  QString socketPath() const { return path() + QStringLiteral("/tallyvane/tallyvane.sock"); }

 private:
  QTemporaryDir dir_;
  std::unique_ptr<tvtest::ScopedEnv> env_;
};

}  // namespace companions
