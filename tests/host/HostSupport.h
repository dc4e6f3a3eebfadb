#pragma once
// A temporary home with an application bundle of its own, search folders in
// their places and bundles to put there.
#include "tests/support/TestSupport.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

namespace tv {
class Bundle;
}

namespace hosttest {

// Leaves beside `suite` a file kept by a write that was ended, holding
// `bytes`, and the note a sweep leaves of it; `ending` follows "corrupt-".
// The kept file's full name.
QString keptAndNoted(const QString& suite, const QString& ending, const QByteArray& bytes);

class HostTest : public tvtest::HomeTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes "Tally Vane.app" with Info.plist (CFBundleVersion `version`),
  // Frameworks and PlugIns, and makes it the application's bundle.
  // `info`: more Info keys.
  tv::Bundle* makeAppBundle(const QString& version = QStringLiteral("30000"), const QVariantMap& info = {});
  QString appContents() const { return root.path() + QStringLiteral("/Tally Vane.app/Contents"); }

  // The search folders.
  QString frameworksPlugIns() const;  // the plug-in locator's PlugIns folder in Frameworks
  QString userPlugIns() const;        // Application Support/Tally Vane/PlugIns of the user
  QString localPlugIns() const;       // the same of the local domain
  QString externalModules() const;    // the group container's external-modules folder

  // A copy of the demo module (or of the utility module) named NAME in `folder`,
  // with `info` merged into its Info.plist. Returns its path.
  QString addDemo(const QString& folder, const QString& name, const QVariantMap& info = {});
  QString addUtilityModule(const QString& folder, const QString& name, const QVariantMap& info);
  // A bundle whose principal class is no module.
  QString addPlainBundle(const QString& folder, const QString& name, const QString& identifier);
  // A bundle whose code cannot be linked.
  QString addUnlinkableBundle(const QString& folder, const QString& name, const QString& identifier);

  // Copies the folder `from` (a built bundle) to `to`, every file.
  static void copyTree(const QString& from, const QString& to);

  // Stores {id: {"moduleStatus": status}} entries as the module status.
  static void setModuleStatus(const QVariantMap& statusById);

  QTemporaryDir root;  // the application bundle and the local domain

 private:
  QByteArray savedLocal_, savedSys_, savedPresenter_;
};

}  // namespace hosttest
