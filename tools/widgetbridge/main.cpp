// tvwidgetbridge: the widget bridge for one module, as a widget extension
// builds it, and the common widget views drawn with it.
//
//   tvwidgetbridge NAME [--plugins DIR] [--data FILE] [--sheet FILE.png]
//
// NAME is the module bundle's name (vkmCPU). The module is looked for in DIR
// and its subfolders (default: the plug-in locator's PlugIns folder, then the
// build's stand-in modules, testbundles/widgets). --data gives a stand-in
// module its data file. The tool refreshes the module twice, a second apart,
// and prints the bridge's answers. --sheet draws the common views under every
// theme index and both appearances into one PNG; it then runs in a temporary
// emulated home, so the settings it switches are never the user's.
#include "common/modules/VKMConstants.h"
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/Process.h"
#include "platform/core/PropertyList.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/Color.h"
#include "widgets/shared/YRCommonWidget.h"
#include "widgets/shared/YRWidgetCommonViews.h"
#include "widgets/shared/YRWidgetValues.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

// Answers the bridge's two questions: which module, and in which folder. A folder given by the
// caller is returned unchecked. Otherwise the built-in folder wins only if the bundle lies
// directly in it; the existence test doesn't descend into subfolders, so a module deeper down
// falls through to the build's folder.
class ToolBridge : public YRCommonWidgetObjc {
 public:
  ToolBridge(QString name, QString folder) : name_(std::move(name)), folder_(std::move(folder)) {}
  QString bundlePluginName() const override { return name_; }
  QString plugInsFolder() const override {
    if (!folder_.isEmpty()) return folder_;
    const QString builtIn = YRCommonWidgetObjc::plugInsFolder();
    if (QFileInfo::exists(builtIn + u'/' + name_ + QStringLiteral(".vkmbundle3"))) return builtIn;
    return QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR);
  }

 private:
  QString name_, folder_;
};

// Owns the bridge and lends it to the common views. Both overrides are empty because main
// refreshes the bridge itself, so nothing here starts a refresh of its own.
class ToolModel : public YRCommonWidget {
 public:
  explicit ToolModel(std::unique_ptr<YRCommonWidgetObjc> bridge) : YRCommonWidget(std::move(bridge)) {}
  void init() override {}
  void updateData() override {}
};

// Blocks the caller but keeps events flowing: the nested loop still delivers timers and queued
// signals, which a plain sleep would hold back until it returned.
void wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

QString describe(const QVariant& v) {
  // Tested before the kind, so a value holding date components is printed as an up time and not as
  // whatever kind carries it.
  if (const auto c = YRWidgetValues::dateComponentsValue(v))
    return QStringLiteral("date components:%1").arg(c->upTimeString());
  // Containers are only counted, never expanded, so each entry stays on one line of output.
  switch (tv::plist::kindOf(v)) {
    case tv::plist::Kind::Dictionary:
      return QStringLiteral("{%1 entries}").arg(v.toMap().size());
    case tv::plist::Kind::Array:
      return QStringLiteral("(%1 items)").arg(v.toList().size());
    case tv::plist::Kind::Bool:
      return v.toBool() ? QStringLiteral("YES") : QStringLiteral("NO");
    case tv::plist::Kind::Invalid:
      return QStringLiteral("nil");
    default:
      return v.toString();
  }
}

// The sheet's content: the first figures of the module's data as rows.
std::vector<tv::ui::View> rows(const YRCommonWidgetObjc& bridge, int count) {
  // Always ends up with exactly `count` rows: the map is walked in key order, values without a
  // number are skipped, and "-" rows fill what is left. With two numeric entries and a count of 5,
  // three fillers follow.
  std::vector<tv::ui::View> out;
  const QVariantMap data = bridge.modelData();
  for (auto it = data.cbegin(); it != data.cend() && int(out.size()) < count; ++it) {
    const std::optional<double> number = YRWidgetValues::doubleValue(it.value());
    if (!number) continue;
    // The size decides the format, whatever the sign: 99999 prints as "99999.00", while 100000 and
    // -100000 go to the capacity format.
    const QString text = std::abs(*number) >= 1e5 ? YRFormat::doubleCapacityToString(*number)
                                                  : YRWidgetValues::cFormat("%0.2f", *number);
    out.push_back(YRWidgetViewRow{it.key(), text}.body().padding(2, tv::ui::edge::Vertical));
  }
  while (int(out.size()) < count) out.push_back(YRWidgetViewRow{QStringLiteral("Value"), QStringLiteral("-")}.body());
  return out;
}

// One line of the sheet: its caption and the settings it is drawn under. `index` is written even
// when `followsSystem` is set.
struct Config {
  QString label;
  bool followsSystem;
  qint64 index;
  bool dark;
};

// Draws one line per configuration, four panels each. The theme reaches the views through the
// stored settings and the process's appearance, not through arguments, so both are changed here
// and left as the last line set them.
QImage sheet(const YRCommonWidget& model) {
  using namespace tv::ui;
  const YRCommonWidgetObjc& bridge = *model.objcShortcut;
  // Five indexes in two appearances plus two system lines make 12 configurations.
  std::vector<Config> configs;
  for (bool dark : {false, true})
    for (qint64 i = 0; i <= 4; ++i)
      configs.push_back({QStringLiteral("theme %1, %2").arg(i).arg(dark ? "dark" : "light"), false, i, dark});
  configs.push_back({QStringLiteral("system, light"), true, 0, false});
  configs.push_back({QStringLiteral("system, dark"), true, 0, true});

  const double gap = 12, label = 110, scale = 1;
  const QSizeF small(170, 170), medium(364, 170);
  // Five gaps: one left of the caption and one after each of the four panels, so 110 + 510 + 364 +
  // 60 = 1044. The height is 12 * 182 + 12 = 2196.
  const double width = label + small.width() * 3 + medium.width() + gap * 5;
  const double height = configs.size() * (small.height() + gap) + gap;
  QImage image(int(width * scale), int(height * scale), QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(128, 128, 128));
  QPainter painter(&image);
  painter.scale(scale, scale);
  tv::UserDefaults suite = VKMUserDefaults::appUserDefaults();
  double y = gap;
  for (const Config& c : configs) {
    // The variable has to change before the refresh, and both before this line's views are built,
    // or they could be drawn in the previous line's appearance.
    qputenv("TALLYVANE_APPEARANCE", c.dark ? "dark" : "light");
    tv::Appearance::instance().refresh();
    suite.setObject(QStringLiteral("vkmWindowColorAsMenuBar"), qint64(c.followsSystem ? 1 : 0));
    suite.setObject(QStringLiteral("vkmBackgroundColor"), c.index);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(gap, y, label, small.height()), Qt::AlignVCenter | Qt::TextWordWrap, c.label);
    double x = gap + label;
    // Captures `x` by reference and moves it past the panel, so the calls below must stay in
    // left-to-right order. Save and restore keep one panel's offset and clip from adding to the
    // next.
    auto draw = [&](const View& v, const QSizeF& size) {
      painter.save();
      painter.translate(x, y);
      painter.setClipRect(QRectF(QPointF(0, 0), size));
      paint(layout(v.clipped(16), size), painter, tv::systemColors::primaryLabel());
      painter.restore();
      x += size.width() + gap;
    };
    std::vector<View> three = rows(bridge, 3);
    // The battery and circle levels are fixed samples, not the module's figures, so these shapes
    // look the same for any module.
    three.push_back(HStack({YRWidgetBattery{0.62}.body(), YRWidgetBattery{0.12}.body(), Spacer()}));
    three.push_back(Spacer());
    draw(YRCommonWidgetSmallViewModifier{model}.body(VStack(three, HAlign::Center, 0)), small);
    std::vector<View> five = rows(bridge, 5);
    five.push_back(Spacer());
    draw(YRCommonWidgetMediumViewModifier{model}.body(
             HStack({VStack(five, HAlign::Center, 0),
                     YRWidgetProgressCircle{0.25, 8, false}.body().frame(std::nullopt, 110).padding(8)})),
         medium);
    draw(YRCommonWidgetSmallCircleViewModifier{model, bridge.icon()}.body(
             VStack({ZStack({YRWidgetProgressCircle{0.85, 10, true}.body(),
                             Text(QStringLiteral("85%")).font(Font::system(24, tv::fontWeight::Medium, true))})
                         .padding()},
                    HAlign::Center, 0)),
         small);
    // Drawn even when the module has data, so the sheet shows this view for every theme.
    draw(YRWidgetViewNoData{model, bridge.helperIssueText()}.body(), small);
    y += small.height() + gap;
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  tv::process::setKind(tv::process::Kind::Extension);
  tv::process::setMainBundleIdentifier(vkm::kHostBundleId);
  QString name, plugins, data, sheetFile;
  // Parsed from the raw arguments because --sheet decides the home, which must be set before
  // QApplication starts. A flag lacking its value, an unknown flag or a second name reaches the
  // last branch, which clears the name and ends the loop, leading to the usage line.
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    const bool hasValue = i + 1 < argc;
    if (a == QLatin1String("--plugins") && hasValue)
      plugins = QString::fromLocal8Bit(argv[++i]);
    else if (a == QLatin1String("--data") && hasValue)
      data = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
    else if (a == QLatin1String("--sheet") && hasValue)
      sheetFile = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
    else if (!a.startsWith(QLatin1String("--")) && name.isEmpty())
      name = a;
    else
      name.clear(), i = argc;
  }
  if (name.isEmpty()) {
    fprintf(stderr, "usage: tvwidgetbridge NAME [--plugins DIR] [--data FILE] [--sheet FILE.png]\n");
    return 2;
  }
  // Declared before the application and the model so that it is destroyed after them; the folder
  // is removed only once they are gone.
  std::unique_ptr<QTemporaryDir> home;
  if (!sheetFile.isEmpty()) {
    home = std::make_unique<QTemporaryDir>();
    qputenv("TALLYVANE_HOME", home->path().toLocal8Bit());
  }
  QApplication app(argc, argv);

  auto bridge = std::make_unique<ToolBridge>(name, plugins);
  bridge->init();
  // Comes after init(), before which there is no module to ask for, and before the first refresh,
  // so that refresh can already use the file. It must also precede the move below, which leaves
  // `bridge` null.
  if (!data.isEmpty() && bridge->module()) bridge->module()->setProperty("modelDataFile", data);
  ToolModel model(std::move(bridge));
  YRCommonWidgetObjc& b = *model.objcShortcut;
  // Two refreshes give a module that measures change a pair of readings to compare; the last short
  // wait lets queued work from the second one arrive.
  b.updateModel();
  wait(1100);
  b.updateModel();
  wait(100);

  printf("module: %s\n", b.moduleBundleIdentifier().isEmpty() ? "none" : qPrintable(b.moduleBundleIdentifier()));
  printf("name: %s\n", b.moduleName().isNull() ? "nil" : qPrintable(b.moduleName()));
  printf("icon: %s\n", b.icon().isNull() ? "nil" : "template image");
  printf("theme index (colorAppSetting): %d\n", b.colorAppSetting());
  printf("follows the system appearance: %s\n", b.isSameAsSystemAppearance() ? "YES" : "NO");
  printf("theme dark: %s\n", b.isThemeDark() ? "YES" : "NO");
  printf("helper: %s\n", qPrintable(b.helperIssueText()));
  printf("system temperature: %s\n", qPrintable(YRCommonWidgetObjc::systemTemperature()));
  // Keeps no data apart from empty data, which prints as "0 entries".
  if (!b.hasModelData()) {
    printf("modelData: nil\n");
  } else {
    const QVariantMap map = b.modelData();
    printf("modelData: %lld entries\n", static_cast<long long>(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it)
      printf("  %s = %s\n", qPrintable(it.key()), qPrintable(describe(it.value())));
  }
  if (sheetFile.isEmpty()) return 0;
  // Runs last because it overwrites the theme settings and appearance that the answers above
  // report. The image format follows the file's suffix, so an unknown one fails with status 1.
  const bool ok = sheet(model).save(sheetFile);
  fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "sheet" : "cannot write", qPrintable(sheetFile));
  return ok ? 0 : 1;
}
