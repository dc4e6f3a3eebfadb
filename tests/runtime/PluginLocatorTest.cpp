// The plug-in locator's search for the private module.
#include "common/modules/VKMConstants.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/Paths.h"
#include "pluginsloader/VKMPluginsLoader.h"
#include "tests/runtime/RuntimeSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>

namespace {

class PluginLocator : public tvtest::HomeTest {
 protected:
  // Spelled out here rather than asked of the locator, so a path changed there fails these tests.
  // The folder does not exist until a test makes it.
  QString externalModules() const {
    return tv::paths::userLibrary() + "/Group Containers/" + vkm::kAppGroupId +
           "/Library/Application Support/external-modules";
  }
};

TEST_F(PluginLocator, NoFolderNoPrivateModule) {
  EXPECT_TRUE(VKMPluginsLoader::specialPluginPath().isNull());
  EXPECT_EQ(VKMPluginsLoader::specialBundle(), nullptr);
  // The same two calls run again once the folder exists, so the locator must not remember its
  // first, empty answer.
  QDir().mkpath(externalModules());
  EXPECT_EQ(VKMPluginsLoader::specialPluginPath(), externalModules());
  EXPECT_EQ(VKMPluginsLoader::specialBundle(), nullptr);  // a folder without the module
}

TEST_F(PluginLocator, FindsThePrivateModuleAtAnyDepth) {
  const QString root = externalModules();
  // Near misses, all passed over.
  rt::copyDemoBundle(root + "/a", "vkmOther", {{"CFBundleIdentifier", "com.x.other"}});
  // One name has a suffix after the extension, the next a letter before the module's name, so a
  // search for a mere substring would take either.
  QDir().mkpath(root + "/a/vkmPrivate.vkmbundle3.old");
  QDir().mkpath(root + "/a/xvkmPrivate.vkmbundle3");
  const QString wanted = rt::copyDemoBundle(root + "/b/c", "vkmPrivate", {{"CFBundleIdentifier", "com.x.private"}});

  tv::Bundle* found = VKMPluginsLoader::specialBundle();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->bundlePath(), QDir(wanted).canonicalPath());
  EXPECT_TRUE(found->isLoaded());
  EXPECT_EQ(VKMPluginsLoader::specialBundle(), found);  // one bundle object per path
  // Asking for a bundle by path does not load it, so isLoaded() tells whether the search did.
  EXPECT_FALSE(tv::Bundle::bundleWithPath(root + "/a/vkmOther.vkmbundle3")->isLoaded());
}

TEST_F(PluginLocator, OnlyTheFirstMatchIsTried) {
  const QString root = externalModules();
  // This hollow folder has the right name and must be met before the one in b. It ends the search
  // with null, although b holds a complete copy.
  QDir().mkpath(root + "/a/vkmPrivate.vkmbundle3/Contents");  // no Info.plist, no code
  rt::copyDemoBundle(root + "/b", "vkmPrivate", {{"CFBundleIdentifier", "com.x.private2"}});
  EXPECT_EQ(VKMPluginsLoader::specialBundle(), nullptr);
  EXPECT_FALSE(tv::Bundle::bundleWithPath(root + "/b/vkmPrivate.vkmbundle3")->isLoaded());
}

}  // namespace
