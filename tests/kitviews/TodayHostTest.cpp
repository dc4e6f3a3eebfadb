#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMTimer.h"
#include "common/modules/VKMUserDefaults.h"
#include "common/modules/YRTodayStandAloneViewController.h"
#include "common/services/YRGroupNotificationCenter.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Process.h"
#include "platform/core/PropertyList.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/Color.h"
#include "platform/gui/TextField.h"
#include "platform/gui/View.h"
#include "tests/support/StandInPortal.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TrayContrast.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QStyle>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

// A folder holding PlugIns/Today/vkmDemo.vkmbundle3, copied once from the build.
QString plugInsHolder() {
  static QTemporaryDir dir;
  static const bool copied = [] {
    const QString from = tvtest::buildDir() + QStringLiteral("/testbundles/vkmDemo.vkmbundle3");
    const QString to = dir.path() + QStringLiteral("/PlugIns/Today/vkmDemo.vkmbundle3");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    bool ok = it.hasNext();
    while (it.hasNext()) {
      const QString file = it.next();
      const QString target = to + file.mid(from.size());
      QDir().mkpath(QFileInfo(target).absolutePath());
      ok = QFile::copy(file, target) && ok;
    }
    return ok;
  }();
  return copied ? dir.path() : QString();
}

class Host : public YRTodayStandAloneViewController {
 public:
  explicit Host(QString holder, QString name = QStringLiteral("vkmDemo"))
      : holder_(std::move(holder)), name_(std::move(name)) {}
  tv::Bundle* bundlePlugIns() const override { return tv::Bundle::bundleWithPath(holder_); }  // holder/PlugIns
  QString pluginFileName() const override { return name_ + QStringLiteral(".vkmbundle3"); }

 private:
  QString holder_, name_;
};

class TodayHost : public tvtest::HomeTest {
 protected:
  void SetUp() override { ASSERT_FALSE(plugInsHolder().isEmpty()) << "the demo bundle is built"; }
};

}  // namespace

TEST_F(TodayHost, WithoutTheModuleNothingIsShownAndNoViewTypeApplied) {
  Host host(plugInsHolder(), QStringLiteral("vkmMissing"));
  ASSERT_NE(host.view(), nullptr);
  EXPECT_TRUE(host.moduleBundleIdentifier().isEmpty());
  EXPECT_TRUE(host.modules().isEmpty());
  EXPECT_EQ(host.shownView(), nullptr);
  EXPECT_FALSE(host.offersTodayViews());
  EXPECT_EQ(host.btnCompact()->state(), 0);
  EXPECT_EQ(host.btnExpanded()->state(), 0);
  EXPECT_TRUE(host.isNotifierReady());
  EXPECT_TRUE(host.generalTimer()->isRunning());
}

TEST_F(TodayHost, LoadsTheModuleAndShowsTheStoredViewType) {
  tv::Bundle* demo = tv::Bundle::bundleWithPath(plugInsHolder() + "/PlugIns/Today/vkmDemo.vkmbundle3");
  ASSERT_NE(demo, nullptr);
  const QString id = demo->bundleIdentifier();
  VKMPreferencesForModules::standardUserDefaults()->setObject(qint64(2), "todayWidget", id);

  Host host(plugInsHolder());
  host.view();
  ASSERT_EQ(host.moduleBundleIdentifier(), id);
  EXPECT_TRUE(host.modules().contains(id));
  EXPECT_EQ(host.generalTimer()->modules().value(id), host.modules().value(id)) << "the timer drives it";
  EXPECT_TRUE(host.generalTimer()->timersArray().contains(id));
  ASSERT_NE(host.statusbarTodayStandAloneView(), nullptr);
  ASSERT_NE(host.statusbarTodayCompactView(), nullptr);
  EXPECT_TRUE(host.offersTodayViews());
  EXPECT_EQ(host.viewTypeToDisplay(), 2);
  EXPECT_EQ(host.shownView(), host.statusbarTodayStandAloneView()) << "any non-zero type is expanded";
  EXPECT_EQ(host.btnExpanded()->state(), 1);
  EXPECT_EQ(host.btnCompact()->state(), 0);
  // The shown view keeps the height its nib gave it instead of collapsing to a size hint.
  const double nibHeight = tv::View::frameOf(host.statusbarTodayStandAloneView()).height();
  EXPECT_GT(nibHeight, 0);
  EXPECT_EQ(host.containerHeight(), nibHeight);

  // Choosing the compact view stores the choice.
  host.btnCompact()->setState(1);
  host.changeViewType(host.btnCompact());
  EXPECT_EQ(host.shownView(), host.statusbarTodayCompactView());
  EXPECT_EQ(VKMPreferencesForModules::standardUserDefaults()->objectForKey("todayWidget", id).toLongLong(), 0);
  EXPECT_TRUE(host.statusbarTodayCompactView()->isVisibleTo(host.view()));
  EXPECT_FALSE(host.statusbarTodayStandAloneView()->isVisibleTo(host.view()));
}

TEST_F(TodayHost, SwitchingViewsKeepsTheShownOneAtTheTop) {
  Host host(plugInsHolder());
  host.view();
  ASSERT_NE(host.statusbarTodayCompactView(), nullptr);
  tv::View::setFrameSizeOf(host.superContainerView(), QSizeF(320, 900));
  host.superContainerView()->show();
  for (qint64 type : {1, 0, 1, 0, 0, 1}) {
    host.setViewTypeToDisplay(type);
    host.superContainerView()->layout()->activate();
    host.containerView()->layout()->activate();
    EXPECT_EQ(host.shownView()->geometry().top(), 0) << type;
    EXPECT_EQ(host.containerView()->layout()->count(), 2) << "the shown view and one stretch";
  }
}

// The view is as wide as the module's today views, which are laid out for
// their own width: the values end as far from the right edge as the captions
// start from the left (in a view of 320 points the CPU module's stopped 64
// points short of it).
TEST_F(TodayHost, TheViewIsAsWideAsTheModulesViews) {
  const QString framework = tvtest::buildDir() + "/Tally Vane.app/Contents/Frameworks/VKMPlugIns.framework";
  ASSERT_TRUE(QFileInfo::exists(framework + "/PlugIns/vkmCPU.vkmbundle3"));
  // Modules wire their today views in an extension process, as the tool is.
  const tv::process::Kind kind = tv::process::kind();
  tv::process::setKind(tv::process::Kind::Extension);
  const auto restore = qScopeGuard([kind] { tv::process::setKind(kind); });
  Host host(framework, QStringLiteral("vkmCPU"));
  QWidget* view = host.view();
  ASSERT_NE(host.statusbarTodayCompactView(), nullptr);
  view->setAttribute(Qt::WA_DontShowOnScreen);
  view->show();
  for (qint64 type : {0, 1}) {
    SCOPED_TRACE(type);
    host.setViewTypeToDisplay(type);
    QWidget* shown = host.shownView();
    const double width = tv::View::frameOf(shown).width();
    EXPECT_LT(width, 320);
    EXPECT_EQ(tv::View::frameOf(view).width(), width);
    EXPECT_EQ(tv::View::frameOf(host.preferenceView()).width(), width);
    host.superContainerView()->layout()->activate();
    host.containerView()->layout()->activate();
    EXPECT_EQ(shown->mapTo(view, QPoint(shown->width(), 0)).x(), view->width());
  }
}

TEST_F(TodayHost, OfTwoBundlesOfTheNameTheFirstByNameLoads) {
  QTemporaryDir holder;
  const QString demo = plugInsHolder() + "/PlugIns/Today/vkmDemo.vkmbundle3";
  // Made in the opposite order of their names, so the folder's own order cannot decide.
  for (const char* folder : {"zeta", "alpha"}) {
    tvtest::copyBundle(demo, holder.path() + "/PlugIns/" + folder, "vkmDemo",
                       {{"CFBundleIdentifier", QStringLiteral("com.x.today.") + folder}});
  }
  Host host(holder.path());
  host.view();
  EXPECT_EQ(host.moduleBundleIdentifier(), "com.x.today.alpha");
}

TEST_F(TodayHost, ShowMoreTogglesItsTitleAndStoresTheState) {
  Host host(plugInsHolder());
  host.view();
  EXPECT_FALSE(host.isTodayExpanded());
  EXPECT_EQ(host.btnShowMore()->title(), "Show More");
  host.btnShowMore()->click();
  EXPECT_TRUE(host.isTodayExpanded());
  EXPECT_EQ(host.btnShowMore()->title(), "Show Less");
  ASSERT_TRUE(tvtest::waitFor(
      [] { return VKMUserDefaults::getValueFromThePrefDico("todayShowMoreGeneric").toLongLong() == 1; }));

  Host again(plugInsHolder());  // a new controller starts from the stored state
  again.view();
  EXPECT_TRUE(again.isTodayExpanded());
  EXPECT_EQ(again.btnShowMore()->title(), "Show Less");
  again.setIsShowMoreActive(false);
  EXPECT_EQ(again.btnShowMore()->parentWidget()->maximumHeight(), 0);
}

TEST_F(TodayHost, SettingsChangesReachTheViewControllersAndHooksAnswer) {
  Host host(plugInsHolder());
  host.view();
  int received = 0;
  QObject observer;
  tv::NotificationCenter::defaultCenter().addObserver(&observer, "VKMTodaySettingsChangedReceived",
                                                      [&](const tv::Notification&) { ++received; });
  host.settingsDidChange();
  EXPECT_EQ(received, 1);

  int result = -1;
  host.widgetPerformUpdateWithCompletionHandler([&](int r) { result = r; });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(host.widgetAllowsEditing());
  EXPECT_EQ(host.widgetMarginInsetsForProposedMarginInsets(QMargins(8, 8, 8, 8)), QMargins());

  host.view()->show();
  host.widgetDidBeginEditing();
  EXPECT_TRUE(host.preferenceView()->isVisible());
  ASSERT_TRUE(tvtest::waitFor([&] { return !host.superContainerView()->isVisible(); }));
  host.widgetDidEndEditing();
  ASSERT_TRUE(tvtest::waitFor([&] { return !host.preferenceView()->isVisible(); }));
  EXPECT_TRUE(host.superContainerView()->isVisible());
}

// The view's window closing (or the view hidden) is its disappearing: the
// controller leaves the notification centres, and follows the settings again
// once it shows. Nothing called it: a closed host went on hearing every
// settings change.
TEST_F(TodayHost, AViewThatDisappearsLeavesTheNotificationCentresUntilItShowsAgain) {
  YRGroupNotificationCenter* group = YRGroupNotificationCenter::defaultCenter();
  const int before = group->observerCount(vkm::kWidgetSettingsDidChange);
  Host host(plugInsHolder());
  QWidget* view = host.view();
  view->setAttribute(Qt::WA_DontShowOnScreen);
  EXPECT_EQ(group->observerCount(vkm::kWidgetSettingsDidChange), before + 1);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    view->show();
    EXPECT_TRUE(host.isNotifierReady());
    EXPECT_EQ(group->observerCount(vkm::kWidgetSettingsDidChange), before + 1) << "observed once";
    view->close();
    EXPECT_FALSE(host.isNotifierReady());
    EXPECT_EQ(group->observerCount(vkm::kWidgetSettingsDidChange), before);
  }
}

// The Today host as the tool runs it (an extension process, the desktop's
// look), with the desktop saying dark or light through its portal: the
// module's texts read on the ground of the window they show in, found where
// the layout put them, and both follow a switch while the window is open.
// The window's ground followed the portal's answer, which comes through the
// event loop after the module's views are made, while the module's colours
// were read once as they were made: dark grey texts on a dark window.
class TodayHostAppearance : public TodayHost {
 protected:
  void SetUp() override {
    TodayHost::SetUp();
    if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon for the portal";
    portal = std::make_unique<tvtest::StandInPortal>(1);
    ASSERT_TRUE(portal->ok());
    kind = tv::process::kind();
    tv::process::setKind(tv::process::Kind::Extension);
    style = QApplication::style()->name();
  }
  void TearDown() override {
    tv::Appearance::instance().setPaletteFollows(false);
    QApplication::setStyle(style);
    portal.reset();
    tv::Appearance::instance().refresh();  // back to the palette
    tv::process::setKind(kind);
  }
  std::unique_ptr<tvtest::StandInPortal> portal;
  tv::process::Kind kind{};
  QString style;
};

// Each text shown in `shown` (its text fields), where the layout put it in
// `window`'s rendering: the colour of its strongest pixel against its
// ground, the colour most of its box holds.
struct TextReading {
  QString text;
  QColor ink, ground;
  double ratio = 0;
};
std::vector<TextReading> readTexts(QWidget* window, QWidget* shown) {
  // As the screen shows it: the window's ground under its views.
  const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const double scale = image.devicePixelRatio();
  std::vector<TextReading> out;
  for (tv::TextField* field : shown->findChildren<tv::TextField*>()) {
    if (!field->isVisibleTo(window) || field->stringValue().trimmed().isEmpty()) continue;
    // The part of it its parents leave visible.
    const QRect shownPart = field->visibleRegion().boundingRect();
    const QRect box = QRectF(QPointF(field->mapTo(window, shownPart.topLeft())) * scale, QSizeF(shownPart.size()) * scale)
                          .toAlignedRect()
                          .intersected(image.rect());
    if (box.isEmpty()) continue;
    const QColor ground = tvtest::commonestColour(image, box);
    TextReading reading{field->stringValue(), ground, ground, 1.0};
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) {
        const QColor ink(image.pixel(x, y));
        const double ratio = tv::wcag::contrastRatio(ink, ground);
        if (ratio > reading.ratio) reading.ratio = ratio, reading.ink = ink;
      }
    out.push_back(reading);
  }
  return out;
}

TEST_F(TodayHostAppearance, TheModulesTextsReadOnTheWindowsGroundAndFollowASwitch) {
  const QString framework = tvtest::buildDir() + "/Tally Vane.app/Contents/Frameworks/VKMPlugIns.framework";
  ASSERT_TRUE(QFileInfo::exists(framework + "/PlugIns/vkmCPU.vkmbundle3"));
  tv::Appearance& appearance = tv::Appearance::instance();
  // As the tool starts: the desktop's look, then the module's views, made
  // before the portal's answer is in.
  tv::Appearance::takeDesktopLook();
  appearance.refresh();
  Host host(framework, QStringLiteral("vkmCPU"));
  QWidget* view = host.view();
  view->setAttribute(Qt::WA_DontShowOnScreen);
  view->show();
  // Dark as it starts, then switched to light and back while it shows.
  const uint schemes[] = {1, 2, 1};
  for (int step = 0; step < 3; ++step) {
    const uint scheme = schemes[step];
    const bool dark = scheme == 1;
    SCOPED_TRACE(dark ? "dark" : "light");
    if (step > 0) portal->setScheme(scheme);
    ASSERT_TRUE(tvtest::waitFor([&] {
      return appearance.portalColorScheme() == std::optional<uint>(scheme) &&
             tv::Appearance::isDarkColor(view->palette().color(QPalette::Window)) == dark;
    }));
    tvtest::settle();
    for (const qint64 type : {0, 1}) {
      SCOPED_TRACE(type ? "expanded" : "compact");
      host.setViewTypeToDisplay(type);
      host.superContainerView()->layout()->activate();
      host.containerView()->layout()->activate();
      const std::vector<TextReading> texts = readTexts(view, host.shownView());
      EXPECT_GE(texts.size(), 4u) << "the module's captions and values";
      for (const TextReading& t : texts) {
        EXPECT_GE(t.ratio, 4.5) << t.text.toStdString() << ": " << t.ink.name().toStdString() << " on "
                                << t.ground.name().toStdString();
        EXPECT_EQ(tv::Appearance::isDarkColor(t.ground), dark) << t.text.toStdString() << " on "
                                                                << t.ground.name().toStdString();
      }
    }
  }
}

// A bundle whose Info asks for a laptop, or for a machine with fans, is
// skipped on a machine without; one that asks for nothing is taken anywhere.
TEST(TodayHostPlatform, BundlesForOtherMachinesAreSkipped) {
  QTemporaryDir dir;
  const auto bundle = [&](const QString& name, QVariantMap info) {
    const QString path = dir.path() + "/" + name + ".vkmbundle3";
    EXPECT_TRUE(QDir().mkpath(path + "/Contents"));
    info.insert("CFBundleIdentifier", "com.x." + name);
    EXPECT_TRUE(tv::plist::writeFile(path + "/Contents/Info.plist", info));
    return tv::Bundle::bundleWithPath(path);
  };
  tv::Bundle* any = bundle("any", {});
  tv::Bundle* laptop = bundle("laptop", {{"VKMMacbookOnly", qint64(1)}});
  tv::Bundle* fans = bundle("fans", {{"VKMMacbookWithFansOnly", qint64(1)}});
  ASSERT_TRUE(any && laptop && fans);
  struct Case {
    bool isLaptop, hasFans;
    bool takesLaptop, takesFans;
  };
  const Case cases[] = {
      {false, false, false, false}, {true, false, true, false}, {false, true, false, true}, {true, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "laptop " << c.isLaptop << ", fans " << c.hasFans);
    EXPECT_TRUE(YRTodayStandAloneViewController::isItForThisPlatform(any, c.isLaptop, c.hasFans));
    EXPECT_EQ(YRTodayStandAloneViewController::isItForThisPlatform(laptop, c.isLaptop, c.hasFans), c.takesLaptop);
    EXPECT_EQ(YRTodayStandAloneViewController::isItForThisPlatform(fans, c.isLaptop, c.hasFans), c.takesFans);
  }
  EXPECT_FALSE(YRTodayStandAloneViewController::isItForThisPlatform(nullptr, true, true));
}

// The tool said "no module … found" of a bundle that is there and that the
// laptop or fans check refused: it says which check refused it, and where
// the bundle is.
TEST(TodayHostTool, SaysWhichCheckRefusedTheModule) {
  tvtest::TempHome home;
  const QString demo = plugInsHolder() + "/PlugIns/Today/vkmDemo.vkmbundle3";
  ASSERT_TRUE(QFileInfo::exists(demo));
  const struct {
    const char* sys;      // the machine, under tests/fixtures/runtime/sys
    const char* infoKey;  // what the bundle asks for; none: the name is not there
    const char* says;
  } cases[] = {
      {"desktop", "VKMMacbookOnly", "the module is for laptops only"},
      {"laptop-no-fan", "VKMMacbookWithFansOnly",
       "the module is for machines with fans only (no fan can be read on this machine)"},
      {"fanless-laptop", "VKMMacbookWithFansOnly",
       "the module is for machines with fans only (this machine, a MacBookAir10,1, is a model without fans)"},
      {"laptop", nullptr, "no module vkmOther.vkmbundle3 found in "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sys);
    QTemporaryDir plugins;
    const QString copy = tvtest::copyBundle(demo, plugins.path() + "/deeper", "vkmDemo",
                                            c.infoKey ? QVariantMap{{c.infoKey, qint64(1)}} : QVariantMap{});
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TALLYVANE_SYS_ROOT", tvtest::fixture(QStringLiteral("runtime/sys/") + c.sys));
    tool.setProcessEnvironment(env);
    tool.start(tvtest::binDir() + "/tvtodayhost",
               {c.infoKey ? "vkmDemo" : "vkmOther", "--plugins", plugins.path(), "--seconds", "0.1"});
    ASSERT_TRUE(tool.waitForFinished(tvtest::kPatienceMs));
    const QString errors = QString::fromLocal8Bit(tool.readAllStandardError());
    EXPECT_EQ(tool.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QLatin1String(c.says))) << errors.toStdString();
    if (c.infoKey) {
      EXPECT_TRUE(errors.contains(copy)) << errors.toStdString();
      EXPECT_FALSE(errors.contains("no module")) << errors.toStdString();
    } else {
      EXPECT_TRUE(errors.contains(plugins.path() + " or its subfolders")) << errors.toStdString();
    }
  }
}

// Without --plugins the tool looks into the application's module folder, then
// through the build's test bundles: a module found in neither is said to be
// missing from both (only the second was named).
TEST(TodayHostTool, NamesEveryFolderItSearched) {
  tvtest::TempHome home;
  QProcess tool;
  tool.start(tvtest::binDir() + "/tvtodayhost", {"vkmNope", "--seconds", "0.1"});
  ASSERT_TRUE(tool.waitForFinished(tvtest::kPatienceMs));
  const QString errors = QString::fromLocal8Bit(tool.readAllStandardError());
  EXPECT_EQ(tool.exitCode(), 1) << errors.toStdString();
  const QString plugIns =
      tvtest::buildDir() + "/Tally Vane.app/Contents/Frameworks/VKMPlugIns.framework/PlugIns";
  ASSERT_TRUE(QFileInfo(plugIns).isDir()) << plugIns.toStdString();
  // The application's folder as the tool finds it, through its own path: no
  // link in it (the build may be reached through one).
  const QString found = QFileInfo(plugIns).canonicalFilePath();
  EXPECT_TRUE(errors.contains("no module vkmNope.vkmbundle3 found in " + found + ", nor in " + tvtest::buildDir() +
                              "/testbundles or its subfolders"))
      << errors.toStdString();
}

// A module whose views include no Today view showed an empty window with
// "Show More" alone: the tool says so in one line and ends with status 1.
// Which modules have them is what each module builds, not a list of names.
TEST(TodayHostTool, AModuleWithoutTodayViewsIsSaidInOneLine) {
  const QString plugIns = tvtest::buildDir() + "/Tally Vane.app/Contents/Frameworks/VKMPlugIns.framework/PlugIns";
  const struct {
    const char* name;
    const char* displayName;
    bool hasViews;
  } cases[] = {
      {"vkmMEM", "Memory", false},
      {"vkmDisk", "Disk", false},
      {"vkmNET", "Network", false},
      {"vkmCPU", "CPU", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(QFileInfo::exists(plugIns + "/" + c.name + ".vkmbundle3"));
    tvtest::TempHome home;
    // A runtime folder of its own: Qt says a line of its own without one.
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    tool.setProcessEnvironment(env);
    tool.start(tvtest::binDir() + "/tvtodayhost", {c.name, "--plugins", plugIns, "--seconds", "0.1"});
    ASSERT_TRUE(tool.waitForFinished(tvtest::kPatienceMs));
    const QString out = QString::fromLocal8Bit(tool.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(tool.readAllStandardError());
    if (c.hasViews) {
      EXPECT_EQ(tool.exitCode(), 0) << errors.toStdString();
      EXPECT_TRUE(out.contains(QStringLiteral("showing %1").arg(QLatin1String(c.name)))) << out.toStdString();
      continue;
    }
    EXPECT_EQ(tool.exitCode(), 1) << out.toStdString();
    EXPECT_FALSE(out.contains("showing")) << out.toStdString();
    const QStringList lines = errors.trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 1) << errors.toStdString();
    EXPECT_EQ(lines[0].toStdString(), QStringLiteral("tvtodayhost: %1 (%2) has no Today views to show")
                                          .arg(QLatin1String(c.name), QLatin1String(c.displayName))
                                          .toStdString());
  }
}
