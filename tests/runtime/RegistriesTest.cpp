// The display-name, three-letter-name and icon registries.
#include "common/modules/VKMDisplaynameForModules.h"
#include "common/modules/VKMIconsForModules.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/StandardImages.h"
#include "tests/runtime/RuntimeSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

namespace {

TEST(Registries, ThreeLetterKeysByExactModuleId) {
  struct Case {
    const char* id;
    const char* key;
  };
  // The last four rows fall back to "ukn". "vkmcpu" and "vkmDISK" differ from known ids in case
  // alone, so the comparison must stay case-sensitive.
  const Case cases[] = {
      {"com.brantholm.vkmCPU", "cpu"},
      {"com.brantholm.vkmMEM", "mem"},
      {"com.brantholm.vkmDisk", "dsk"},
      {"com.brantholm.vkmTEMP", "tmp"},
      {"com.brantholm.vkmFans", "fan"},
      {"com.brantholm.vkmNET", "net"},
      {"com.brantholm.vkmGPU", "gpu"},
      {"com.brantholm.vkmBATTERY", "bat"},
      {"com.brantholm.vkmBT", "blt"},
      {"com.brantholm.vkmcpu", "ukn"},
      {"com.brantholm.vkmDISK", "ukn"},
      {"com.brantholm.vkmDemo", "ukn"},
      {"", "ukn"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VKMDisplaynameForModules::threeLettersKeyForBundleIdentifier(c.id), c.key) << c.id;
}

TEST(Registries, NamesComeFromTheModulesOwnTable) {
  // Names are translated for the default locale, so it is fixed before anything is registered.
  QLocale::setDefault(QLocale("en_US"));
  QTemporaryDir dir;
  // Copies of the demo under ids of the table and with Info keys changed.
  rt::copyDemoBundle(dir.path(), "cpu", {{"CFBundleIdentifier", "com.brantholm.vkmCPU"}});
  // The empty braces make an invalid value, which removes the key from the copy's Info.plist; an
  // empty string would leave the key in place.
  rt::copyDemoBundle(dir.path(), "noName", {{"CFBundleIdentifier", "com.x.noName"}, {"VKMBundleDisplayName", {}}});
  rt::copyDemoBundle(dir.path(), "otherKey",
                     {{"CFBundleIdentifier", "com.x.otherKey"}, {"VKMBundleDisplayName", "NotInTheTable"}});
  // Creating the bundle objects is enough for the registry to find the copies by id; they need not
  // be loaded. The id "com.x.notLoaded" below gets no such object and shows the other outcome.
  for (const char* name : {"cpu", "noName", "otherKey"})
    ASSERT_TRUE(tv::Bundle::bundleWithPath(dir.path() + "/" + name + ".vkmbundle3"));
  ASSERT_TRUE(tv::Bundle::bundleWithPath(rt::demoBundlePath())->load());

  // The registry is one shared object, so what is added here stays in it for the rest of the
  // process.
  auto* names = VKMDisplaynameForModules::displayname();
  EXPECT_EQ(names, VKMDisplaynameForModules::displayname());
  struct Case {
    const char* id;
    QString name;
    QString threeLetters;
  };
  const Case cases[] = {
      {"com.brantholm.vkmDemo", "Demo", "dmo"},  // "ukn" translated by the demo's table
      {"com.brantholm.vkmCPU", "Demo", "cpu"},   // key "cpu" missing: the key itself
      {"com.x.noName", "", "dmo"},               // no display-name entry: empty, not "Unknown"
      {"com.x.otherKey", "NotInTheTable", "dmo"},
      {"com.x.notLoaded", "Unknown", "ukn"},  // no bundle: "Unknown" and no short name
  };
  for (const Case& c : cases) {
    // Adding comes before both lookups, which answer only for ids that were registered.
    names->addDisplaynameForBundleIdentifier(c.id);
    const QString name = names->displaynameForBundleIdentifier(c.id);
    // Comparing with "" would also accept a null string. Null is kept for ids never registered, so
    // the empty name of "com.x.noName" must be empty but not null.
    EXPECT_FALSE(name.isNull()) << c.id;
    EXPECT_EQ(name, c.name) << c.id;
    EXPECT_EQ(names->displayname3LettersNameForBundleIdentifier(c.id), c.threeLetters) << c.id;
  }
  // The two lookups differ for an unknown id: the full name is null, while the short name falls
  // back to "ukn".
  EXPECT_TRUE(names->displaynameForBundleIdentifier("com.x.neverRegistered").isNull());
  EXPECT_EQ(names->displayname3LettersNameForBundleIdentifier("com.x.neverRegistered"), "ukn");

  // Registering again replaces: now in German.
  QLocale::setDefault(QLocale("de_DE"));
  names->addDisplaynameForBundleIdentifier("com.brantholm.vkmDemo");
  EXPECT_EQ(names->displaynameForBundleIdentifier("com.brantholm.vkmDemo"), QStringLiteral("Vorführung"));
  // German would otherwise remain the default of the whole process and reach later tests.
  QLocale::setDefault(QLocale("en_US"));
}

TEST(Registries, IconsFromTheBundleOrTheActionImage) {
  QTemporaryDir dir;
  // The three copies fail at different points: here the named file does not exist, in the second
  // no file is named, and in the third the file exists but cannot be decoded.
  rt::copyDemoBundle(dir.path(), "missingIcon",
                     {{"CFBundleIdentifier", "com.x.missingIcon"}, {"VKMBundleIconBS", "nothere.png"}});
  rt::copyDemoBundle(dir.path(), "noIcon", {{"CFBundleIdentifier", "com.x.noIcon"}, {"VKMBundleIconBS", {}}});
  const QString broken = rt::copyDemoBundle(
      dir.path(), "brokenIcon", {{"CFBundleIdentifier", "com.x.brokenIcon"}, {"VKMBundleIconBS", "bad.png"}});
  tvtest::writeFile(broken + "/Contents/Resources/bad.png", "not an image");
  for (const char* name : {"missingIcon", "noIcon", "brokenIcon"})
    ASSERT_TRUE(tv::Bundle::bundleWithPath(dir.path() + "/" + name + ".vkmbundle3"));
  ASSERT_TRUE(tv::Bundle::bundleWithPath(rt::demoBundlePath()));

  auto* icons = VKMIconsForModules::icons();
  const QImage action = tv::images::actionTemplate();
  // Two null images compare equal, so without this check the comparisons below could pass with no
  // picture at all.
  ASSERT_FALSE(action.isNull());
  icons->addIconForBundleIdentifier("com.brantholm.vkmDemo");
  const QImage demo = icons->iconForBundleIdentifier("com.brantholm.vkmDemo");
  ASSERT_EQ(demo.size(), QSize(32, 32));
  // The blue centre shows that the picture is the demo's own and not the dark action image. QColor
  // made from a pixel value ignores alpha, so only the colour is compared.
  EXPECT_EQ(QColor(demo.pixel(16, 16)), QColor(40, 110, 220));
  for (const char* id : {"com.x.missingIcon", "com.x.noIcon", "com.x.brokenIcon", "com.x.notLoaded"}) {
    icons->addIconForBundleIdentifier(id);
    EXPECT_EQ(icons->iconForBundleIdentifier(id), action) << id;
  }
  // The action image is given on registration only; an id never added has a null image.
  EXPECT_TRUE(icons->iconForBundleIdentifier("com.x.neverRegistered").isNull());
  // The action image is a dark template on transparency.
  EXPECT_EQ(qAlpha(action.pixel(0, 0)), 0);
  // Row 4, above (16, 16), lies within the drawing, whereas the corner is fully transparent.
  EXPECT_GT(qAlpha(action.pixel(16, 16 - 12)), 0);
}

// The widgets and the preferences show a module's icon from its bundle: a
// bundle whose Info names a file it lacks shows the action image instead.
TEST(Registries, EveryBuiltModuleBundleHoldsTheIconItsInfoNames) {
  // Reads the built application, so its plug-ins must be in the build folder before this test
  // runs.
  const QDir plugIns(tvtest::buildDir() + "/Tally Vane.app/Contents/Frameworks/VKMPlugIns.framework/PlugIns");
  const QStringList names = plugIns.entryList({"*.vkmbundle3"}, QDir::Dirs);
  // A missing folder gives an empty list and the loop below would then check nothing, so the nine
  // expected modules are asked for by name first.
  for (const char* module : {"vkmBATTERY", "vkmBT", "vkmCPU", "vkmDisk", "vkmFans", "vkmGPU", "vkmMEM", "vkmNET", "vkmTEMP"})
    EXPECT_TRUE(names.contains(QString(module) + ".vkmbundle3")) << module;
  auto* icons = VKMIconsForModules::icons();
  for (const QString& name : names) {
    tv::Bundle* bundle = tv::Bundle::bundleWithPath(plugIns.filePath(name));
    ASSERT_TRUE(bundle) << qPrintable(name);
    const QString file = bundle->objectForInfoDictionaryKey("VKMBundleIconBS").toString();
    ASSERT_FALSE(file.isEmpty()) << qPrintable(name);
    // Read straight from the resources, because the registry would hide a missing or broken file
    // behind the action image.
    const QImage image(bundle->resourcePath() + "/" + file);
    ASSERT_FALSE(image.isNull()) << qPrintable(name) << " lacks " << qPrintable(file);
    EXPECT_EQ(image.size(), QSize(32, 32)) << qPrintable(name);
    icons->addIconForBundleIdentifier(bundle->bundleIdentifier());
    // The file is known to be good by now, so getting the action image here would mean that the
    // registry failed to use it.
    EXPECT_NE(icons->iconForBundleIdentifier(bundle->bundleIdentifier()), tv::images::actionTemplate())
        << qPrintable(name);
  }
}

}  // namespace
