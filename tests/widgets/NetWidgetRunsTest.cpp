// The network widget's extension as its own process on this machine: its
// Info.plist puts the module in widget mode, so the public address it shows is
// the one the application stored, and it never asks a lookup service.
#include "modules/network/VKMModuleModelNET.h"
#include "platform/gui/DeclarativeUI.h"
#include "platform/core/Process.h"
#include "platform/core/PropertyList.h"
#include "tests/network/NetworkTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/widgetruns/WidgetRunsSupport.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/network/YRWidgetNetViews.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

using namespace tv::ui;

// The ink width of a row value as the medium view draws it (callout, bold,
// scale 2), at `size`.
int valueWidth(const QString& text, double size) {
  Font font = Font::callout().bold();
  font.size = size;
  const QImage image = render(Text(text).font(font), {300, 40}, 2, Qt::white).convertToFormat(QImage::Format_ARGB32);
  return wr::inkBounds(image, image.rect(), Qt::transparent).width();
}

// The size the medium view draws its values at with this machine's fonts:
// its nine rows shrink alike when the font's lines are too tall for them, so
// any figures tell.
double mediumValueSize() {
  YRWidgetNetModel model(wt::makeBridge(QStringLiteral("vkmNET"), QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR)));
  model.init();
  model.objcShortcut->updateModel();
  model.updateData();
  const std::vector<double> sizes =
      layout(network::YRWidgetViewMedium{model}.body(), {364, 170}).fontSizesOf(QStringLiteral("row.value"));
  return sizes.size() > 1 && sizes[1] > 0 ? sizes[1] : Font::callout().size;
}

// The ink width of the "Public IP" value: the second of the medium view's
// nine lines, right half.
int publicAddressWidth(const QString& dir) {
  const QImage medium = wr::snapshot(dir, QStringLiteral("com.brantholm.vkm.net"), QStringLiteral("medium"));
  if (medium.isNull()) return -1;
  const QColor background = wr::backgroundOf(medium);
  // Lines are found away from the rounded corners (radius 20 points); the
  // values end 16 points from the right.
  const QRect right = medium.rect().adjusted(medium.width() / 2, 0, -20, 0);
  const QList<std::pair<int, int>> lines = wr::inkBands(medium, medium.rect().adjusted(40, 0, -40, 0), background);
  if (lines.size() != 9) return -100 - int(lines.size());
  return wr::inkBounds(medium, QRect(right.left(), lines[1].first, right.width(), lines[1].second - lines[1].first + 1),
                       background)
      .width();
}

class NetWidgetRuns : public tvtest::HomeTest {};

TEST_F(NetWidgetRuns, TheExtensionShowsThePublicAddressTheApplicationStoredAndAsksNoService) {
  // Only an interface with a local address reads the stored address.
  tv::process::setExtensionPointIdentifier(QStringLiteral("com.apple.widgetkit-extension"));
  {
    VKMModuleModelNET probe;
    probe.init();
    probe.updateModel();
    const QString local = probe.modelData().value(QStringLiteral("netLocalIP")).toString();
    tv::process::setExtensionPointIdentifier(QString());
    if (local.isEmpty() || local == QStringLiteral("N/A") || local == QStringLiteral("-"))
      GTEST_SKIP() << "no primary interface with an IPv4 address here";
  }
  nettest::LookupServer server;
  nettest::setServiceURL(server.base());
  QTemporaryDir out;
  const auto run = [&](const char* name) {
    const QString dir = out.filePath(QLatin1String(name));
    QString output;
    EXPECT_TRUE(wr::renderExtension(QStringLiteral("VKM_NET_WidgetExtension"), dir, {}, {}, &output))
        << name << output.toStdString();
    return publicAddressWidth(dir);
  };
  const double size = mediumValueSize();
  const QString file = VKMModuleModelNET::urlPathToPreferencesNET();
  ASSERT_FALSE(QFileInfo::exists(file));
  EXPECT_NEAR(run("nothing-stored"), valueWidth(QStringLiteral("Error!"), size), 4);
  QDir().mkpath(QFileInfo(file).path());
  for (const char* stored : {"203.0.113.209", "-"}) {
    ASSERT_TRUE(tv::plist::writeFile(file, QVariantMap{{QStringLiteral("public_ip"), QLatin1String(stored)}}));
    EXPECT_NEAR(run(stored[0] == '-' ? "dash" : "address"), valueWidth(QLatin1String(stored), size), 4) << stored;
  }
  tvtest::spin(100);
  EXPECT_TRUE(server.paths.isEmpty());
  // The widget left the application's file as it was.
  EXPECT_EQ(tv::plist::readFile(file).value.toMap().value(QStringLiteral("public_ip")), QStringLiteral("-"));
}

}  // namespace
