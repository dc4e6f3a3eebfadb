#include "common/kit/VKMColor.h"
#include "common/kit/YRColor.h"
#include "common/kit/YRColorExtras.h"
#include "common/modules/VKMUserDefaults.h"
#include "common/modules/YROSVersion.h"
#include "platform/core/Process.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/Color.h"
#include "platform/gui/PopUpButton.h"
#include "platform/gui/TextField.h"
#include "tests/kit/KitTestSupport.h"
#include "tests/support/BusService.h"
#include "tests/support/StandInPortal.h"
#include "tests/support/StoredBooleans.h"

#include <gtest/gtest.h>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QStyle>
#include <QPalette>
#include <QTemporaryDir>
#include <QThread>

using kittest::sameColor;

// The host's status-item view, as the colour object finds it by class name; of
// the real one's shape (a property, not a method). tests/statusitems pairs the
// colour object with the real view.
class VKMStatusItemView : public tv::View {
  Q_OBJECT
  Q_PROPERTY(bool statusBarHighlight READ statusBarHighlight)
 public:
  using tv::View::View;
  // Exposed through the property, so code that knows no more than the class name can read it.
  // Tests set the field behind it directly, and no change signal is sent.
  bool statusBarHighlight() const { return highlighted; }
  bool highlighted = false;
};

// A window of the host that reports an appearance of its own.
class AppearanceWindow : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QObject* statusItem READ statusItem)
 public:
  // Null in the test below, which still expects the window's appearance to count: having the
  // property is enough, whatever it holds.
  QObject* statusItem() const { return nullptr; }
  // Invokable, so it can be called by name without this type being known.
  Q_INVOKABLE QString effectiveAppearance() const { return name; }
  QString name;
};

namespace {

QColor srgb(int r, int g, int b, double a = 1.0) {
  QColor c(r, g, b);
  c.setAlphaF(float(a));
  return c;
}

// Rows pair a colour with its expected value. A default QColor stands for no colour, as for
// background indices 4 and 14, so callers of those functions must be ready for an invalid result.
// Index 99 still gets a usable grey from the overlay function.
TEST(Palette, FixedColoursAndWindowPalette) {
  const std::vector<std::pair<QColor, QColor>> table{
      {YRColor::lightColor(), srgb(252, 252, 252)},
      {YRColor::darkColor(), srgb(38, 38, 38)},
      {YRColor::ledGreenColor(), srgb(67, 197, 39)},
      {YRColor::ledRedColor(), srgb(246, 70, 52)},
      {YRColor::ledAmberColorDaltonien(), srgb(253, 195, 45)},
      {YRColor::yrSenaryledRedColor(), srgb(246, 70, 52, 0.5)},
      {YRColor::blackColor(), srgb(0, 0, 0, 0.92)},
      {YRColor::grayColorTransparencyOverlay(), srgb(160, 160, 160, 0.13)},
      // The window palette's index 1 is white, so labels are dark.
      {YRColor::yrLabelColor(), srgb(0, 0, 0, 0.92)},
      {YRColor::yrTertiaryLabelColor(), srgb(0, 0, 0, 0.8)},
      {YRColor::yrInvDenaryPlusLabelColor(), srgb(255, 255, 255, 0.05)},
      {YRColor::knobOverlayColor(), srgb(255, 255, 255, 0.3)},
      {YRColor::unitViewShadowColor(), srgb(255, 255, 255, 0.5)},
      {YRColor::backgroundColorWithoutTransparency(2), srgb(40, 45, 55)},
      {YRColor::backgroundColorWithoutTransparency(4), QColor()},
      {YRColor::backgroundColor(11), srgb(250, 250, 250, 0)},
      {YRColor::backgroundColor(12), srgb(0, 0, 0, 0)},
      {YRColor::backgroundColor(14), QColor()},
      {YRColor::darkerBackgroundOverlayForColor(0), QColor::fromRgbF(0.2f, 0.2f, 0.2f)},
      {YRColor::darkerBackgroundOverlayForColor(11), srgb(236, 236, 236)},
      {YRColor::darkerBackgroundOverlayForColor(99), srgb(61, 61, 61)},
      {YRColor::darkerBackgroundOverlayNoTransparenctyForColor(13), srgb(61, 61, 61, 0.95)},
      {YRColor::darkerBackgroundOverlayNoTransparenctyForColor(7), QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.95f)},
  };
  // The row number and the actual colour with its alpha go into the message, since the table's
  // rows carry no names.
  for (size_t i = 0; i < table.size(); ++i)
    EXPECT_TRUE(sameColor(table[i].first, table[i].second))
        << "row " << i << " " << table[i].first.name(QColor::HexArgb).toStdString();
  EXPECT_FALSE(YRColor::isBackgroundDark());
}

// The release both colour classes report is the one the version object holds.
TEST(Palette, TheCurrentReleaseIsTheSystemVersion) {
  YROSVersionShared* version = YROSVersionShared::sharedInstance();
  const qint64 saved = version->version();
  // Two different values in turn, so neither class can pass with a fixed number or with one
  // remembered from its first call.
  for (const qint64 release : {qint64(16), qint64(12)}) {
    version->setVersion(release);
    EXPECT_EQ(YRColor::currentRelease(), release);
    EXPECT_EQ(VKMColor::currentRelease(), release);
  }
  // The version object is shared, and later tests would otherwise run under release 12.
  version->setVersion(saved);
}

TEST(Palette, LuminanceAndHsbOperations) {
  EXPECT_FALSE(YRColor::isColorDark(Qt::white));
  EXPECT_TRUE(YRColor::isColorDark(Qt::black));
  EXPECT_TRUE(YRColor::isColorDark(QColor()));  // no colour reads as zero components
  // Black has brightness 0, which a plain multiplication would leave at 0. The expected 0.15 shows
  // that lightening also lifts a colour that has no brightness to scale.
  EXPECT_NEAR(YRColor::lighterColor(Qt::black, 0.5).valueF(), 0.15, 1e-3);
  // A factor of 20 stops at full brightness, and the darkening by 1.5 on the next line stops at 0:
  // both ends are clamped and do not wrap or turn invalid.
  EXPECT_NEAR(YRColor::lighterColor(srgb(30, 90, 200), 20).valueF(), 1.0, 1e-6);
  EXPECT_NEAR(YRColor::darkerColor(srgb(30, 90, 200), 1.5).valueF(), 0.0, 1e-6);
  EXPECT_NEAR(YRColor::darkerColor(srgb(30, 90, 200, 0.3), 0.5).alphaF(), 1.0, 1e-6);  // alpha dropped
  // The array holds hue, saturation, brightness and alpha as fractions. A hue of 0.9166667 of the
  // circle is 330 degrees, a pink.
  const QColor pink = YRColor::yrColorFromArrayColor({0.9166667, 0.75, 0.9, 1.0});
  EXPECT_NEAR(pink.hsvHueF(), 0.9166667, 1e-3);
  EXPECT_NEAR(YRColor::yrRedComponent(srgb(255, 0, 0)), 1.0, 1e-6);
  // Qt itself reports -1 as the hue of a grey. This function must give 0, so its result can be
  // used as a fraction without a check.
  EXPECT_EQ(YRColorExtras::extrahueComponent(QColor(128, 128, 128)), 0.0);
}

TEST(ColorData, EncodingRoundTripsAndRejectsAnythingElse) {
  // The third colour is held as hue, saturation and value, so encoding has to convert it to red,
  // green and blue before writing.
  for (const QColor& c : {srgb(0, 0, 0), srgb(255, 128, 7, 0.9), QColor::fromHsvF(0.7778f, 1, 1, 1)}) {
    const QByteArray data = tv::colorData::encode(c);
    EXPECT_TRUE(data.startsWith("rgba "));
    const auto back = tv::colorData::decode(data);
    ASSERT_TRUE(back.has_value());
    // Close, not equal: the text is rounded and QColor keeps 16 bits per component.
    EXPECT_TRUE(sameColor(*back, c, 1e-4)) << data.toStdString();
  }
  // QColor stores 0.5 as 32768 of 65535, which is 0.500008 to six digits, and 0.25 as 16384 of
  // 65535, which is 0.250004. The text shows the stored value and not the one passed in.
  EXPECT_EQ(tv::colorData::encodeText(QColor::fromRgbF(1, 0.5f, 0, 0.25f)),
            QStringLiteral("rgba 1 0.500008 0 0.250004"));
  // The text must match exactly: the tag, then four numbers from 0 to 1 with one space between.
  // The list has too few and too many components, a wrong tag, 1.5, a letter, nan and a doubled
  // space. Each must give no value, not a colour with gaps filled in.
  for (const char* bad : {"", "rgba 1 1 1", "rgba 1 1 1 1 1", "rgb 1 1 1 1", "rgba 1 1 1.5 1", "rgba a 1 1 1",
                          "rgba -0 1 nan 1", "rgba  1 1 1 1"})
    EXPECT_FALSE(tv::colorData::decode(bad).has_value()) << bad;
}

TEST(NamedColors, LightAndDarkVariantsOfABundle) {
  const QString dir = kittest::fixtureResources();
  // This asset differs between the variants, black for light and white for dark, so a mixed-up
  // flag shows. VKLevel4 is the same in both and shows that the flag may make no difference.
  EXPECT_EQ(tv::NamedColors::color("VKLevel1", dir, false), QColor::fromRgbF(0, 0, 0, 1));
  EXPECT_EQ(tv::NamedColors::color("VKLevel1", dir, true), QColor::fromRgbF(1, 1, 1, 1));
  EXPECT_EQ(tv::NamedColors::color("VKLevel4", dir, true), tv::NamedColors::color("VKLevel4", dir, false));
  // An asset called Broken, a missing one and a missing directory all end in an invalid colour, so
  // callers have one thing to test for.
  EXPECT_FALSE(tv::NamedColors::color("Broken", dir).isValid());
  EXPECT_FALSE(tv::NamedColors::color("Missing", dir).isValid());
  EXPECT_FALSE(tv::NamedColors::color("VKLevel1", dir + "/nowhere").isValid());
  // The application bundle ships both assets.
  EXPECT_TRUE(tv::NamedColors::color("VKLevel1", TV_APP_RESOURCES, true).isValid());
  EXPECT_TRUE(tv::NamedColors::color("VKLevel4", TV_APP_RESOURCES, false).isValid());
}

TEST(Appearance, WithoutAPortalThePalettesLuminanceDecides) {
  tv::Appearance& appearance = tv::Appearance::instance();
  // Drops whatever scheme an earlier test left in the shared instance. The next line makes sure of
  // it, since a remembered scheme would outweigh the palettes set below.
  appearance.refresh();  // nobody serves the portal on the private bus
  EXPECT_FALSE(appearance.portalColorScheme().has_value());
  const QPalette saved = QGuiApplication::palette();
  QPalette dark = saved;
  dark.setColor(QPalette::Window, QColor(30, 30, 30));
  QGuiApplication::setPalette(dark);
  // Asked right after the palette is set, with no refresh and no turn of the event loop, so the
  // answer has to follow the current palette at once.
  EXPECT_TRUE(appearance.isDark());
  QPalette light = saved;
  light.setColor(QPalette::Window, QColor(236, 236, 236));
  QGuiApplication::setPalette(light);
  EXPECT_FALSE(appearance.isDark());
  // The palette belongs to the whole application, and other tests take it as the platform's own.
  QGuiApplication::setPalette(saved);
}

// A colour-object test with the fixture bundle as the main bundle and a fresh home.
class ColorObject : public tvtest::HomeTest {
 protected:
  void SetUp() override {
    // Named colours of the main bundle now come from the fixture, so the expected values do not
    // depend on the application's shipped assets.
    tv::NamedColors::setMainResourcesResolver([] { return kittest::fixtureResources(); });
  }
  void TearDown() override {
    tv::NamedColors::setMainResourcesResolver({});
    // Some tests turn the process into an extension. Resetting it here also covers a test that
    // stops early at a failed assertion.
    tv::process::setKind(tv::process::Kind::Application);
  }
  static QColor white(double a) { return QColor::fromRgbF(1, 1, 1, float(a)); }
  static QColor black(double a) { return QColor::fromRgbF(0, 0, 0, float(a)); }
  // The keyboard focus colour made opaque, as the graph colours use it, whatever alpha the
  // system's colour carries.
  static QColor focus() {
    QColor c = tv::systemColors::keyboardFocusIndicator();
    c.setAlphaF(1);
    return c;
  }
  // The tests read colours right after a post, so they rely on observers having run by the time
  // this returns. Leaving out the object posts an invalid variant, which one test uses on purpose.
  static void post(const QString& name, const QVariant& object = {}) {
    tv::NotificationCenter::defaultCenter().post(name, object);
  }
};

TEST_F(ColorObject, ANewObjectStartsDarkWithTheNamedStatusColours) {
  VKMColor c;
  // Window style 1 is dark and 0 is light. For the status item, 0 is the plain background and 1
  // the highlighted one.
  EXPECT_EQ(c.windowBackgroundStyle(), 1);
  EXPECT_EQ(c.statusItemBackgroundStyle(), 0);
  EXPECT_TRUE(sameColor(c.windowLabelColor(), white(0.9)));
  EXPECT_TRUE(sameColor(c.windowGraphBlueColor(), focus()));
  EXPECT_TRUE(sameColor(c.windowGraphBlueColor2(), QColor::fromHsvF(0.9166667f, 0.75f, 0.9f)));
  // The system orange at alpha 0.9. The lambda is there because setAlphaF changes a colour in
  // place and returns nothing to compare.
  EXPECT_TRUE(sameColor(c.warningColor(), [] {
    QColor o = tv::systemColors::orange();
    o.setAlphaF(0.9f);
    return o;
  }()));
  EXPECT_EQ(c.statusLabelColor(), tv::NamedColors::mainBundleColor("VKLevel1"));
  // Two invalid colours compare equal, so the line above would also pass if the asset were not
  // found. This check rules that out.
  EXPECT_TRUE(c.statusLabelColor().isValid());
  EXPECT_FALSE(c.statusSecondaryLabelColor().isValid());
  EXPECT_EQ(c.fontforModuletitle().pixelSize(), 13);
  EXPECT_EQ(c.fontforModuletitle().weight(), QFont::Medium);
  EXPECT_EQ(c.fontforLeftLabels().weight(), QFont::Normal);
}

TEST_F(ColorObject, PaletteIndexMattersOnlyInTheDarkStyle) {
  VKMColor c;
  // In the dark style, palette index 3 turns the graph colours white at two strengths, and index 0
  // brings the focus colour back.
  post(vkm::kBackgroundColorIntegerDidChanged, qint64(3));
  EXPECT_TRUE(sameColor(c.windowGraphBlueColor(), white(0.9)));
  EXPECT_TRUE(sameColor(c.windowGraphBlueColor2(), white(0.5)));
  post(vkm::kBackgroundColorIntegerDidChanged, qint64(0));
  EXPECT_TRUE(sameColor(c.windowGraphBlueColor(), focus()));

  post(vkm::kWindowBackgroundStyleLight);
  post(vkm::kWindowBackgroundStyleLight);  // twice is the same as once
  EXPECT_TRUE(sameColor(c.windowLabelColor(), black(0.9)));
  // The index arrives as text while the style is light. It changes nothing yet but is remembered,
  // so the return to dark below shows the white of index 3. That also proves that text is read as
  // a number.
  post(vkm::kBackgroundColorIntegerDidChanged, QStringLiteral("3"));
  EXPECT_TRUE(sameColor(c.windowGraphBlueColor(), focus()));
  post(vkm::kWindowBackgroundStyleDark);
  EXPECT_TRUE(sameColor(c.windowGraphBlueColor(), white(0.9)));
  post(vkm::kBackgroundColorIntegerDidChanged);  // no object: index 0
  EXPECT_TRUE(sameColor(c.windowGraphBlueColor(), focus()));
}

TEST_F(ColorObject, ExtensionsUseBlueProgressBarsInBothStyles) {
  // Set before the colour object is made, so the object finds the process already an extension
  // when it picks its first colours.
  tv::process::setKind(tv::process::Kind::Extension);
  VKMColor c;
  QColor blue = tv::systemColors::blue();
  blue.setAlphaF(0.8f);
  EXPECT_TRUE(sameColor(c.windowProgressbarColor(), blue));
  // Called directly instead of through a notification. The bar must keep its blue here, although
  // the style really changes.
  c.windowBackgroundStyleChangeLight();
  EXPECT_TRUE(sameColor(c.windowProgressbarColor(), blue));
}

// The highlight setting reads as every boolean setting does: on keeps the
// item's background plain whatever the item asks.
TEST_F(ColorObject, TheHighlightSettingReadsByTheSettingsRule) {
  // One object serves all the stored forms, so each pass also checks that it leaves the previous
  // setting behind.
  VKMColor c;
  for (const tvtest::StoredBoolean& form : tvtest::storedBooleans()) {
    VKMUserDefaults::updateThePrefDicoWithObject(form.stored, QStringLiteral("vkmMenubarHighlightType"));
    // Tells the object to read the setting again. Writing the stored value does not announce
    // itself in these tests, so the write has to come before the post.
    post(vkm::kMenubarHighlightMode);
    // Asks for the highlighted background. With the setting on the request is refused and the
    // style reads 0; with it off, 1 gets through.
    c.setStatusItemBackgroundStyle(1);
    EXPECT_EQ(c.statusItemBackgroundStyle(), form.on ? 0 : 1) << form.what;
  }
}

TEST_F(ColorObject, HighlightFollowsTheStatusItemViewUnlessTheSettingIsOn) {
  // Stored before the object is made and with no notification, so the refused request below shows
  // that the constructor reads the setting itself.
  VKMUserDefaults::updateThePrefDico(1, QStringLiteral("vkmMenubarHighlightType"));
  VKMColor c;
  c.setStatusItemBackgroundStyle(1);
  EXPECT_EQ(c.statusItemBackgroundStyle(), 0);

  // A window whose item is nested two levels down; the first in depth-first order wins.
  tv::View window(QRectF(0, 0, 100, 22));
  // Views made with new belong to their parent, and the window on the stack destroys them all when
  // the test ends.
  auto* box = new tv::View(QRectF(0, 0, 100, 22), &window);
  auto* inner = new tv::View(QRectF(0, 0, 100, 22), box);
  auto* first = new VKMStatusItemView(QRectF(0, 0, 50, 22), inner);
  auto* second = new VKMStatusItemView(QRectF(50, 0, 50, 22), &window);
  auto* drawn = new tv::View(QRectF(0, 0, 10, 10), first);
  first->highlighted = true;
  second->highlighted = false;
  // The first item lies three levels below the window and the second is its direct child. A search
  // level by level would find the second, so this fixes the order as depth first. The two carry
  // opposite highlights, so picking the wrong one would also change the style below.
  EXPECT_EQ(c.statusItemView(&window), first);

  c.refreshColorForView(drawn);
  // The item found from the drawn view is highlighted, yet the style stays 0: the setting
  // outweighs the item.
  EXPECT_EQ(c.statusItemBackgroundStyle(), 0);
  VKMUserDefaults::updateThePrefDico(0, QStringLiteral("vkmMenubarHighlightType"));
  post(vkm::kMenubarHighlightMode);
  // With the setting off, the same call now takes the highlight of the item around the drawn view.
  c.refreshColorForView(drawn);
  EXPECT_EQ(c.statusItemBackgroundStyle(), 1);

  tv::View loose(QRectF(0, 0, 10, 10));  // in no window
  // The item's highlight is cleared so that a lookup falling back to the old item would show as 0.
  // A view in no window finds no item, and the style stays at 1.
  first->highlighted = false;
  c.refreshColorForView(&loose);
  EXPECT_EQ(c.statusItemBackgroundStyle(), 1);
}

TEST_F(ColorObject, UnchangedColoursNotifyNoOne) {
  VKMColor c;
  int changes = 0;
  // Connected after construction, so signals sent while the first colours are set are not counted.
  QObject::connect(&c, &VKMColor::statusIconColorChanged, [&] { ++changes; });
  QObject::connect(&c, &VKMColor::windowLabelColorChanged, [&] { ++changes; });
  // A forced refresh and a change to the style already in use both work the colours out again with
  // the same result. Neither may signal, or each would cause needless redrawing.
  c.bsForceRefresh();
  post(vkm::kWindowBackgroundStyleDark);
  EXPECT_EQ(changes, 0);
  post(vkm::kWindowBackgroundStyleLight);
  // One counter adds up both signals. The window label goes from white to black and accounts for
  // the one change, so the status icon, which does not depend on the window style, must have
  // stayed silent.
  EXPECT_EQ(changes, 1);
}

TEST(MenuBarTheme, TheFirstStatusItemWindowDecides) {
  // Never shown, so the search for a window with a status item has to take in hidden ones.
  AppearanceWindow window;
  for (const auto& [name, dark] :
       std::vector<std::pair<QString, bool>>{{"NSAppearanceNameVibrantDark", true},
                                             {"NSAppearanceNameVibrantLight", false},
                                             {"NSAppearanceNameAqua", false},
                                             {"NSAppearanceNameAccessibilityHighContrastAqua", true}}) {
    // Changed without any signal, so the theme must be asked for at each call. The high-contrast
    // name counts as dark although it lacks the word, so looking for "Dark" in the name would not
    // be enough.
    window.name = name;
    EXPECT_EQ(YRColor::isSystemDarkTheme(), dark) << name.toStdString();
  }
}

class PortalTest : public ColorObject {
 protected:
  void SetUp() override {
    ColorObject::SetUp();
    // Skipping here leaves out the test body, but TearDown still runs. The portal pointer is then
    // null, which its reset accepts.
    if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
    portal = std::make_unique<tvtest::StandInPortal>();
    ASSERT_TRUE(portal->ok());
  }
  void TearDown() override {
    // The service goes first, so the refresh finds no portal and forgets the scheme. In the other
    // order the refresh could pick up the scheme again and carry it into later tests.
    portal.reset();
    tv::Appearance::instance().refresh();  // back to the palette
    ColorObject::TearDown();
  }
  // Without an announcement the value waits until a refresh asks for it. With one, a running
  // Appearance hears of it by signal, and the tests then call no refresh.
  void setScheme(uint value, bool announce) { portal->setScheme(value, announce); }
  std::unique_ptr<tvtest::StandInPortal> portal;
};

// The portal's SettingChanged was taken from any sender on the bus: now only
// from the owner of the portal's name, as every service's signals.
TEST_F(PortalTest, OnlyThePortalsOwnSignalChangesTheScheme) {
  // Starts at 1 so that the stranger's 2 would show. Starting at the same value would hide an
  // accepted signal.
  setScheme(1, false);
  tv::Appearance::instance().refresh();
  ASSERT_TRUE(tvtest::waitFor(
      [] { return tv::Appearance::instance().portalColorScheme() == std::optional<uint>(1); }));
  QDBusMessage signal =
      QDBusMessage::createSignal("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged");
  // Path, interface, member and arguments are those of the portal's own signal, with the number
  // wrapped in a D-Bus variant, so the sender is what sets it apart. A malformed signal would be
  // ignored for the wrong reason.
  signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
         << QVariant::fromValue(QDBusVariant(2u));
  ASSERT_TRUE(tvtest::sendAsStranger(signal));
  EXPECT_EQ(tv::Appearance::instance().portalColorScheme(), std::optional<uint>(1)) << "another sender was heard";
  // The portal's own is.
  setScheme(2, true);
  ASSERT_TRUE(tvtest::waitFor(
      [] { return tv::Appearance::instance().portalColorScheme() == std::optional<uint>(2); }));
}

TEST_F(PortalTest, ThePortalsColourSchemeDecidesAndItsChangesRestyleTheStatusColours) {
  setScheme(1, false);
  tv::Appearance::instance().refresh();
  // The portal's answer comes through the event loop.
  ASSERT_TRUE(tvtest::waitFor(
      [] { return tv::Appearance::instance().portalColorScheme() == std::optional<uint>(1); }));
  EXPECT_TRUE(tv::Appearance::instance().isDark());

  // Made while the scheme is dark and left alone from here on, so its later colours can change
  // through the appearance alone.
  VKMColor c;
  EXPECT_EQ(c.statusLabelColor(), QColor::fromRgbF(1, 1, 1, 1));  // the dark variant
  setScheme(2, true);
  ASSERT_TRUE(tvtest::waitFor([] { return !tv::Appearance::instance().isDark(); }));
  // Nothing was called on the object: the change of scheme made it look up the light variant of
  // the named colour.
  EXPECT_EQ(c.statusLabelColor(), QColor::fromRgbF(0, 0, 0, 1));

  // In an extension the window style follows the appearance when made.
  tv::process::setKind(tv::process::Kind::Extension);
  VKMColor light;
  EXPECT_EQ(light.windowBackgroundStyle(), 0);
  setScheme(1, true);
  ASSERT_TRUE(tvtest::waitFor([] { return tv::Appearance::instance().isDark(); }));
  VKMColor dark;
  EXPECT_EQ(dark.windowBackgroundStyle(), 1);
}

// Where the portal answers "no preference" after a switch (GTK's portal beside
// KDE's, after Plasma's colours changed), the desktop's files decide as they
// stand now, not as they stood at start.
TEST_F(PortalTest, NoPreferenceReadsTheDesktopsFilesAgain) {
  QTemporaryDir config;
  // Both variables are needed: one leads to the temporary directory, the other makes kdeglobals
  // the file that counts.
  const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME"), savedDesktop = qgetenv("XDG_CURRENT_DESKTOP");
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  qputenv("XDG_CURRENT_DESKTOP", "KDE");
  // Truncating keeps a single colour in the file, so no line of the earlier text is left behind.
  // QFile closes it on return, before the portal is told to announce anything.
  const auto kdeglobals = [&](const char* window) {
    QFile f(config.filePath("kdeglobals"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray("[Colors:Window]\nBackgroundNormal=") + window + "\n");
  };
  kdeglobals("32,35,38");
  setScheme(0, false);
  tv::Appearance::instance().refresh();
  // No wait is needed, because a scheme of 0 expresses no preference and the dark kdeglobals
  // decides.
  EXPECT_TRUE(tv::Appearance::instance().isDark());
  kdeglobals("239,240,241");
  // The scheme was 0 already and stays 0, so the announcement itself has to cause the new reading
  // of the file. Ignoring a signal that repeats the known value would leave the answer dark.
  setScheme(0, true);
  EXPECT_TRUE(tvtest::waitFor([] { return !tv::Appearance::instance().isDark(); }));
  qputenv("XDG_CONFIG_HOME", savedConfig);
  qputenv("XDG_CURRENT_DESKTOP", savedDesktop);
}

// Windows, pop-ups, menus and fields take the desktop's dark appearance where
// the platform's palette is light, live, on each style Qt draws with here,
// and get the platform's palette back when the desktop turns light again.
TEST_F(PortalTest, WidgetsFollowTheColourSchemeOnEveryStyle) {
  tv::Appearance& appearance = tv::Appearance::instance();
  const QPalette platform = QGuiApplication::palette();
  // A platform palette that was dark from the start would not be replaced, and the checks below
  // would prove nothing.
  ASSERT_FALSE(tv::Appearance::isDarkColor(platform.color(QPalette::Window)));
  const QString savedStyle = QApplication::style()->name();
  setScheme(2, false);
  appearance.refresh();
  appearance.setPaletteFollows(true);
  // Following is on, but the palette must not be touched while platform and desktop agree.
  // Comparing whole palettes catches a light replacement that merely looks alike.
  EXPECT_EQ(QGuiApplication::palette(), platform);  // light on light: the platform's own

  // The luminance of what a widget draws at a point, 0 to 255.
  const auto grey = [](QWidget* widget, QPoint at) { return qGray(widget->grab().toImage().pixel(at)); };
  const auto dark = [] { return tv::Appearance::isDarkColor(QGuiApplication::palette().color(QPalette::Window)); };
  for (const char* style : {"Fusion", "Windows"}) {
    SCOPED_TRACE(style);
    // Set before the widgets are made, so they are built and polished in this style. An unknown
    // style name gives null and stops the test.
    ASSERT_TRUE(QApplication::setStyle(QString::fromLatin1(style)));
    QWidget window;
    window.resize(200, 120);
    auto* popUp = new tv::PopUpButton(&window);
    popUp->addItemsWithTitles({"Automatic", "en0"});
    popUp->setGeometry(10, 10, 120, 26);
    auto* field = new tv::TextField(QRectF(10, 60, 120, 22), &window);
    field->setEditable(true);
    QMenu menu;
    menu.addAction("Open Terminal…");
    menu.addAction("Quit");
    // The menu is never popped up, so nothing else gives it a size before it is drawn.
    menu.resize(menu.sizeHint());
    window.show();

    setScheme(1, true);
    // The widgets themselves, not only the application: they take a new
    // palette as their events come round.
    const auto widgetsDark = [&] {
      // Window and menu are judged by their window colour and the field by its base colour, the
      // one behind text. The menu has no parent, so it cannot inherit the change from the window.
      return tv::Appearance::isDarkColor(window.palette().color(QPalette::Window)) &&
             tv::Appearance::isDarkColor(field->palette().color(QPalette::Base)) &&
             tv::Appearance::isDarkColor(menu.palette().color(QPalette::Window));
    };
    ASSERT_TRUE(tvtest::waitFor([&] { return appearance.isDark() && dark() && widgetsDark(); }));
    // In the lower right corner of the 200 by 120 window, away from the button and the field, so
    // this is bare background.
    EXPECT_LT(grey(&window, {190, 110}), 80);
    EXPECT_LT(grey(field, {100, field->height() / 2}), 80);
    EXPECT_LT(grey(&menu, {menu.width() - 4, menu.height() / 2}), 80);
    popUp->showPopup();
    // The list opens in a window of its own, which has to be dark as well. The code waits for it
    // to be visible before sampling near its corner.
    QWidget* list = popUp->view()->window();
    ASSERT_TRUE(tvtest::waitFor([&] { return list->isVisible(); }));
    EXPECT_LT(grey(list, {list->width() - 6, list->height() - 6}), 80);
    popUp->hidePopup();

    setScheme(2, true);
    ASSERT_TRUE(tvtest::waitFor([&] {
      return !appearance.isDark() && !tv::Appearance::isDarkColor(window.palette().color(QPalette::Window)) &&
             !tv::Appearance::isDarkColor(field->palette().color(QPalette::Base));
    }));
    // Equal to the palette saved at the start, so going back restores the platform's own and does
    // not build a light one.
    EXPECT_EQ(QGuiApplication::palette(), platform);
    EXPECT_GT(grey(&window, {190, 110}), 180);
    EXPECT_GT(grey(field, {100, field->height() / 2}), 180);
  }
  QApplication::setStyle(savedStyle);

  // A platform palette that is dark already stays as it is.
  QPalette own = platform;
  // An unusual dark blue, so that any replacement by a standard dark palette would show in the
  // comparison below.
  own.setColor(QPalette::Window, QColor(20, 40, 60));
  QGuiApplication::setPalette(own);
  // The loop left the scheme at light, so this is a real change, and it brings Appearance to a
  // decision about a palette that is dark already.
  setScheme(1, true);
  ASSERT_TRUE(tvtest::waitFor([&] { return appearance.isDark(); }));
  EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), QColor(20, 40, 60));
  // Unless its fields' placeholder is a light palette's, near black on their
  // dark background (Qt's KDE theme under a dark scheme): that one is mended.
  own.setColor(QPalette::Base, QColor(25, 27, 30));
  own.setColor(QPalette::Text, QColor(240, 240, 240));
  own.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
  QGuiApplication::setPalette(own);
  // The mending comes through the event loop, so it is waited for. Window and base must then be
  // unchanged, which shows that the placeholder was mended without swapping the whole palette.
  ASSERT_TRUE(tvtest::waitFor([&] { return tv::Appearance::placeholderReadable(QGuiApplication::palette()); }));
  EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), QColor(20, 40, 60));
  EXPECT_EQ(QGuiApplication::palette().color(QPalette::Base), QColor(25, 27, 30));
  // The portal still says dark, so putting the light platform palette back makes the two disagree
  // again, and a dark palette must follow without a new signal.
  QGuiApplication::setPalette(platform);
  ASSERT_TRUE(tvtest::waitFor([&] { return dark(); }));  // the platform's light palette is followed again

  // Off: the platform's palette comes back.
  appearance.setPaletteFollows(false);
  // Checked without a wait: switching off restores the platform's palette before it returns,
  // although the scheme is still dark.
  EXPECT_EQ(QGuiApplication::palette(), platform);
}

}  // namespace

#include "ColorTest.moc"
