// The Bluetooth circle widget: the options offered, the devices each view
// picks from a choice, the rings, the stored choice of an instance, and the
// device-selection command.
#include "common/modules/VKMConstants.h"
#include "platform/bundle/WidgetCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/widgetkit/WidgetInstances.h"
#include "tests/btwidget/BtWidgetTestSupport.h"
#include "tests/support/BinaryPlist.h"
#include "widgets/bluetooth/VKM_BT_Widget_Circle.h"
#include "widgets/bluetooth/YRWidgetBtViews.h"
#include "widgets/bluetooth/intent/IntentHandler.h"
#include "widgets/bluetooth/intent/YRWidgetBtIntentTransfer.h"
#include "widgets/bluetoothintent/VKMBtWidgetIntentCommand.h"
#include "widgets/shared/YRWidgetCommonViews.h"

namespace {

using btt::device;
// The choice is stored under this kind together with an instance name, and reload requests are
// compared by it.
const QString kKind = QStringLiteral("com.brantholm.vkm.bt2.circle");

QStringList addresses(const QList<YRWidgetBtData>& rows) {
  QStringList out;
  for (const YRWidgetBtData& r : rows) out << r.address.value_or("<none>");
  return out;
}

// Sets btdevice even for an empty list, so chosen({}) means "nothing chosen" and differs from a
// default intent, where btdevice is absent. Each entry is named "x", a name no test device has, so
// a view can only find its devices by identifier.
SelectBluetoothDevicesIntent chosen(const QList<std::optional<QString>>& identifiers) {
  SelectBluetoothDevicesIntent intent;
  intent.btdevice = QList<BluetoothDevices>();
  for (const auto& id : identifiers) intent.btdevice->append({id, QStringLiteral("x")});
  return intent;
}

class BtCircle : public btt::BtWidgetTest {
 protected:
  // Six devices, two with a level.
  std::unique_ptr<YRWidgetBtModel> six() {
    return model({device("01", 0), device("02", 30), device("03", -1), device("04", QVariant()), device("05", 70),
                  device("06", 0)});
  }
  // Holds what the completion callback received. The call count shows a callback that never came
  // or came twice, which the other two fields could not.
  struct Options {
    int calls = 0;
    std::optional<tv::ObjectCollection<BluetoothDevices>> collection;
    QString error;
  };
  // The callback writes to the local result by reference, so the handler has to call it before
  // returning. A handler that answered later would write to a dead object.
  static Options options() {
    IntentHandler handler;
    Options o;
    handler.provideBtdeviceOptionsCollectionForSelectBluetoothDevices(
        SelectBluetoothDevicesIntent(), [&o](const auto& collection, const QString& error) {
          ++o.calls;
          o.collection = collection;
          o.error = error;
        });
    return o;
  }
};

TEST_F(BtCircle, OptionsAreThePublishedDevicesInOrder) {
  // One entry lacks a name and another an address, to cover both gaps.
  YRWidgetBtIntentTransfer::saveDevices({{"bb", "Pad"}, {"aa", std::nullopt}, {std::nullopt, "Nameless"}});
  const Options o = options();
  EXPECT_EQ(o.calls, 1);
  EXPECT_TRUE(o.error.isEmpty());
  ASSERT_TRUE(o.collection);
  ASSERT_EQ(o.collection->sections.size(), 1);
  EXPECT_TRUE(o.collection->sections[0].title.isEmpty());
  // A missing name is replaced by "UNknown", spelled exactly so, while a missing identifier stays
  // absent and is not replaced by text.
  const QList<BluetoothDevices> expected{{"bb", "Pad"}, {"aa", "UNknown"}, {std::nullopt, "Nameless"}};
  EXPECT_EQ(o.collection->allItems(), expected);

  // Puts a plain string where the device list is read from. The options must then be an empty
  // collection, not an absent one, and still come with one call and no error.
  tv::UserDefaults::suite(vkm::kAppGroupId).setObject("btIntentList", QString("not data"));
  const Options unreadable = options();
  EXPECT_EQ(unreadable.calls, 1);
  EXPECT_TRUE(unreadable.error.isEmpty());
  ASSERT_TRUE(unreadable.collection);
  EXPECT_TRUE(unreadable.collection->allItems().isEmpty());

  IntentHandler handler;
  EXPECT_EQ(handler.handlerForIntent(SelectBluetoothDevicesIntent().value()), &handler);
  EXPECT_EQ(handler.defaultBtdeviceForSelectBluetoothDevices(SelectBluetoothDevicesIntent()), std::nullopt);
}

TEST_F(BtCircle, FirstSelectedDevice) {
  // The last device given is the one expected as the first row, so a fallback that simply took the
  // input order would return "aa" and fail.
  auto m = model({device("aa", 50), device("bb", 60), device("zz-zz-zz-zz-zz", 80)});
  struct Case {
    const char* name;
    std::optional<SelectBluetoothDevicesIntent> configuration;
    std::optional<QString> expected;
  };
  // Only the first choice counts in the small view. With "gone" and "aa" chosen, "aa" is present
  // but is not tried, and the view falls back to the first row.
  const Case cases[] = {
      {"no configuration", std::nullopt, "zz-zz-zz-zz-zz"},
      {"btdevice absent", SelectBluetoothDevicesIntent(), "zz-zz-zz-zz-zz"},
      {"btdevice empty", chosen({}), "zz-zz-zz-zz-zz"},
      {"first choice present", chosen({"bb", "aa"}), "bb"},
      {"first choice gone: the first row", chosen({"gone", "aa"}), "zz-zz-zz-zz-zz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<YRWidgetBtData> d = YRWidgetViewCircleSmall{*m, c.configuration}.firstSelectedDevice();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->address, c.expected);
  }
  // Without devices there is no row to fall back to, even when something is chosen, and the body
  // has to show a message instead.
  auto none = model(QList<QVariantMap>{});
  EXPECT_EQ((YRWidgetViewCircleSmall{*none, chosen({"aa"})}.firstSelectedDevice()), std::nullopt);
  const tv::ui::Layout layout =
      tv::ui::layout(YRWidgetViewCircleSmall{*none, std::nullopt}.body(), tv::widgetFamilySize(tv::WidgetFamily::Small));
  EXPECT_EQ(layout.linesOf("message").join(' '), "No devices available");
}

TEST_F(BtCircle, SelectedDevices) {
  auto m = six();
  auto seven = model({device("01", 1), device("02", 2), device("03", 3), device("04", 4), device("05", 5),
                      device("06", 6), device("07", 7)});
  auto none = model(QList<QVariantMap>{});
  struct Case {
    const char* name;
    const YRWidgetBtModel* model;
    std::optional<SelectBluetoothDevicesIntent> configuration;
    QStringList expected;
    const char* message;  // the medium view's message when nothing is shown
  };
  // With the default four, 02 and 05 come first because they have levels (30 and 70), then 01 and
  // 03 fill up, and 04 and 06 are left out. An absent btdevice gives this default, but an empty
  // one gives nothing and asks for a selection. A choice keeps its own order and its duplicates,
  // and is cut after five: of seven chosen, 04 and 05 drop out.
  const Case cases[] = {
      {"no configuration: the default four", m.get(), std::nullopt, {"02", "05", "01", "03"}, nullptr},
      {"btdevice absent: the default four", m.get(), SelectBluetoothDevicesIntent(), {"02", "05", "01", "03"}, nullptr},
      {"an empty choice", m.get(), chosen({}), {}, "Please select the devices to be shown"},
      {"seven chosen: five in the chosen order", seven.get(), chosen({"07", "03", "01", "06", "02", "04", "05"}),
       {"07", "03", "01", "06", "02"}, nullptr},
      {"one chosen twice", m.get(), chosen({"04", "04"}), {"04", "04"}, nullptr},
      {"an unknown identifier is skipped", m.get(), chosen({"gone", "06"}), {"06"}, nullptr},
      {"only unknown ones", m.get(), chosen({"gone"}), {}, "Please select the devices to be shown"},
      {"no devices at all", none.get(), std::nullopt, {}, "No devices available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const YRWidgetViewCircleMedium view{*c.model, c.configuration};
    EXPECT_EQ(addresses(view.selectedDevices()), c.expected);
    const tv::ui::Layout layout = tv::ui::layout(view.body(), tv::widgetFamilySize(tv::WidgetFamily::Medium));
    // One unit is built for each selected device, so unused places get no empty ring.
    EXPECT_EQ(layout.framesOf("unit").size(), size_t(c.expected.size()));
    // A null message leaves the text unchecked; it does not assert that there is none.
    if (c.message) {
      EXPECT_EQ(layout.linesOf("message").join(' '), c.message);
    }
  }
}

TEST_F(BtCircle, AnAbsentIdentifierMatchesADeviceWithoutAddressAlsoAfterStoring) {
  QVariantMap noAddress = device("x", 40);
  noAddress.remove("address");
  auto m = modelWithData(QVariantMap{{"devices", QVariantMap{{"aa", device("aa", 50)}, {"bb", noAddress}}}});
  ASSERT_EQ(addresses(m->data), (QStringList{"aa", "<none>"}));
  // The one chosen entry has no identifier, and two absent values compare equal, so it selects the
  // device without address rather than being skipped as unknown.
  const SelectBluetoothDevicesIntent choice = chosen({std::nullopt});
  const tv::WidgetInstanceStore store(vkm::kAppGroupId);
  ASSERT_TRUE(store.store(kKind, "default", choice.value()));
  const SelectBluetoothDevicesIntent readBack = VKM_BT_Widget_Circle::storedIntent(kKind);
  EXPECT_EQ(readBack, choice);
  // The identifier must come back absent and not as an empty string, or the stored choice would
  // stop matching that device.
  ASSERT_TRUE(readBack.btdevice && !readBack.btdevice->front().identifier);
  // Both the fresh intent and the one read from the store must select the same row.
  for (const auto& intent : {choice, readBack}) {
    EXPECT_EQ(addresses(YRWidgetViewCircleMedium{*m, intent}.selectedDevices()), QStringList{"<none>"});
    EXPECT_EQ((YRWidgetViewCircleSmall{*m, intent}.firstSelectedDevice()->address), std::nullopt);
  }
}

TEST_F(BtCircle, FamiliesThePlaceholderAndTheStoredChoiceOfAnInstance) {
  auto m = six();
  // Large draws nothing.
  const QImage large = tv::ui::render(YRWidgetBtCircleView(*m, std::nullopt, tv::WidgetFamily::Large),
                                      tv::widgetFamilySize(tv::WidgetFamily::Large), 1.0);
  EXPECT_EQ(large.pixel(large.width() / 2, large.height() / 2), qRgba(0, 0, 0, 0));
  // Samples every seventh pixel in both directions. The assertion stops at the first one that is
  // not transparent, so a drawn widget gives one message and not thousands.
  for (int y = 0; y < large.height(); y += 7)
    for (int x = 0; x < large.width(); x += 7) ASSERT_EQ(qAlpha(large.pixel(x, y)), 0);

  YRWidgetKinds kinds = *YRWidgetKindsFor("Bluetooth");
  VKM_BT_Widget_Circle widget(kinds, m.get());
  EXPECT_EQ(widget.kind(), kKind);
  const QList<tv::WidgetFamily> families{tv::WidgetFamily::Small, tv::WidgetFamily::Medium};
  EXPECT_EQ(widget.supportedFamilies(), families);
  // Resolves an entry to the addresses the medium view would show. The reference cast throws if
  // the entry holds another type, while the pointer cast yields null, so a missing intent is
  // reported and the default choice used for the rest.
  const auto unitsOf = [&](const tv::WidgetEntry& entry) {
    const auto& e = std::any_cast<const SimpleEntry&>(entry.value);
    const auto* intent = std::any_cast<SelectBluetoothDevicesIntent>(&e.configuration);
    EXPECT_TRUE(intent) << "every entry carries an intent";
    return addresses(YRWidgetViewCircleMedium{*m, intent ? std::optional(*intent) : std::nullopt}.selectedDevices());
  };
  const tv::TimelineProviderContext context{tv::WidgetFamily::Medium, {}, false};
  EXPECT_EQ(unitsOf(widget.placeholder(context)), (QStringList{"02", "05", "01", "03"}));

  // An instance with a stored choice, another without.
  ASSERT_TRUE(tv::WidgetInstanceStore(vkm::kAppGroupId).store(kKind, "desk", chosen({"06", "01"}).value()));
  // "desk" must give its stored 06 and 01, while "default", with nothing stored, must give the
  // default four and not the choice of its neighbour.
  for (const auto& [instance, expected] : {std::pair{QString("desk"), QStringList{"06", "01"}},
                                           std::pair{QString("default"), QStringList{"02", "05", "01", "03"}}}) {
    SCOPED_TRACE(instance.toStdString());
    // The context passed to getTimeline names no instance, so the current one has to be set before
    // the call.
    tv::setCurrentWidgetInstance(instance);
    QList<QStringList> seen;
    widget.getTimeline(context, [&](const tv::WidgetTimeline& t) {
      for (const auto& e : t.entries) seen << unitsOf(e);
    });
    // Three entries are expected in the timeline, all with the same devices. A callback that never
    // came would leave the list empty and fail here.
    EXPECT_EQ(seen, QList<QStringList>(3, expected));
  }
  // Restores the default instance, since the setting outlives this test's objects and a later test
  // could otherwise read the choice of "desk".
  tv::setCurrentWidgetInstance(tv::kDefaultWidgetInstance);
}

TEST_F(BtCircle, RingsWithoutALevelAreEmptyAndSayDash) {
  // Any of these three colours counts as part of an arc, so the check does not depend on which one
  // a level of 50 is drawn in.
  const QRgb warnings[] = {warningColor(false, 0.05).rgb(), warningColor(false, 0.15).rgb(),
                           warningColor(false, 0.5).rgb()};
  struct Case {
    const char* name;
    QVariant level;
    const char* text;
    bool arc;
  };
  // A level of 0 is treated like -1 and like no level at all: the text is "-", not "0%", and no
  // arc is drawn.
  for (const Case& c : {Case{"0", qint64(0), "-", false}, Case{"-1", qint64(-1), "-", false},
                        Case{"absent", QVariant(), "-", false}, Case{"50", qint64(50), "50%", true}}) {
    SCOPED_TRACE(c.name);
    auto m = model({device("aa", c.level)});
    const QSizeF size = tv::widgetFamilySize(tv::WidgetFamily::Small);
    const tv::ui::View view = YRWidgetViewCircleSmall{*m, std::nullopt}.body();
    EXPECT_EQ(tv::ui::layout(view, size).linesOf("circle.level"), QStringList{c.text});
    const QImage image = tv::ui::render(view, size, 2.0);
    int arcPixels = 0;
    // Colours are compared exactly, so blended pixels at the edge of an arc are not counted. The
    // result is only tested for being above zero, not for the length of the arc.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        for (QRgb w : warnings) arcPixels += image.pixel(x, y) == w;
    EXPECT_EQ(arcPixels > 0, c.arc);
    const tv::ui::Layout medium =
        tv::ui::layout(YRWidgetViewCircleMedium{*m, std::nullopt}.body(), tv::widgetFamilySize(tv::WidgetFamily::Medium));
    EXPECT_EQ(medium.linesOf("unit.level"), QStringList{c.text});
  }
}

TEST_F(BtCircle, InstanceStoreRefusesNamesThatAreNoPlainFileNames) {
  const tv::WidgetInstanceStore store(vkm::kAppGroupId);
  // Covers an empty name, leading dots, slashes and a space. The path must be empty and the store
  // must refuse as well, so a name such as "../x" cannot lead to a file in another directory.
  for (const char* bad : {"", "..", ".hidden", "a/b", "../x", "a b"}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(store.filePath(kKind, bad).isEmpty());
    EXPECT_FALSE(store.store(kKind, bad, chosen({}).value()));
  }
  // A file that holds no intent reads as none.
  const QString path = store.filePath(kKind, "broken");
  // "broken" is an acceptable name, so from here on it is the content of the file that is rejected
  // and not its name.
  tvtest::writeFile(path, "not a property list");
  EXPECT_EQ(store.load(kKind, "broken"), std::nullopt);
  // Each input overwrites the same file, and the lambda reports whether load took it as holding no
  // intent.
  tvtest::expectEachRefusedAtOnce([&](const tvtest::HostileList& h) {
    tvtest::writeFile(path, h.bytes);
    return store.load(kKind, "broken") == std::nullopt;
  });
  // Nothing was stored for the default instance, so it reads as an intent without btdevice, which
  // the views treat as the default choice.
  EXPECT_EQ(VKM_BT_Widget_Circle::storedIntent(kKind), SelectBluetoothDevicesIntent());
}

class BtIntentCommand : public BtCircle {
 protected:
  tv::RecordingWidgetCenter center;
  // Runs the command inside the test process with string streams and the recording center, so
  // status, output and reload requests can all be checked. The out and err arguments may be null,
  // and are replaced on each call rather than appended to.
  int run(const QStringList& args, QString* out = nullptr, QString* err = nullptr) {
    QString o, e;
    QTextStream os(&o), es(&e);
    const int status = btwidgetintent::run(args, os, es, center);
    os.flush();
    es.flush();
    if (out) *out = o;
    if (err) *err = e;
    return status;
  }
};

TEST_F(BtIntentCommand, ListChooseClearAndTheExtensionReadsTheChoice) {
  // The model has to be built before the command runs, because the command is handed no devices
  // and numbers the ones this makes available.
  auto m = model({device("aa", 50, "Pad"), device("bb", 0), device("cc", 70, "Mouse")});
  QString out;
  ASSERT_EQ(run({"list"}, &out), 0);
  EXPECT_EQ(out, "1\tPad\taa\n2\tUNknown\tbb\n3\tMouse\tcc\n");

  // The numbers are those printed by list, counted from 1. Choosing 3, 1, 3 stores cc, aa, cc:
  // order and repetition are kept, and the small view takes the first, cc.
  ASSERT_EQ(run({"choose", "3", "1", "3"}, &out), 0);
  const SelectBluetoothDevicesIntent stored = VKM_BT_Widget_Circle::storedIntent(kKind);
  EXPECT_EQ(addresses(YRWidgetViewCircleMedium{*m, stored}.selectedDevices()), (QStringList{"cc", "aa", "cc"}));
  EXPECT_EQ((YRWidgetViewCircleSmall{*m, stored}.firstSelectedDevice()->address), QString("cc"));
  const tv::RecordingWidgetCenter::Request reload{false, kKind};
  EXPECT_EQ(center.requests().back(), reload);

  // Choosing no numbers is valid and stores an empty choice, which is not the same as clear. It
  // goes to "desk" only, so that instance must be made current before reading it back.
  ASSERT_EQ(run({"choose", "--instance", "desk"}), 0);
  tv::setCurrentWidgetInstance("desk");
  EXPECT_EQ(VKM_BT_Widget_Circle::storedIntent(kKind), chosen({}));
  tv::setCurrentWidgetInstance(tv::kDefaultWidgetInstance);

  // Clearing brings back the intent without btdevice, so the views return to their default devices
  // and do not ask for a selection.
  ASSERT_EQ(run({"clear"}), 0);
  EXPECT_EQ(VKM_BT_Widget_Circle::storedIntent(kKind), SelectBluetoothDevicesIntent());
  EXPECT_EQ(run({"clear"}), 0) << "clearing twice is fine";
}

TEST_F(BtIntentCommand, RefusalsStoreNothing) {
  // The returned model is dropped at once; building it is enough to give the command its two
  // devices.
  model({device("aa", 50, "Pad"), device("bb", 60, "Mouse")});
  // A valid choice is stored first, so that a refusal which wiped or replaced it would show up in
  // the comparison at the end.
  ASSERT_EQ(run({"choose", "2"}), 0);
  const auto before = tv::WidgetInstanceStore(vkm::kAppGroupId).load(kKind, "default");
  const qint64 requests = center.total();
  struct Case {
    QStringList args;
    const char* says;
  };
  // With two devices only 1 and 2 are valid. In "choose 1 0" the first number is good, yet the
  // whole command is refused and nothing is stored in part. "-1" is reported as a device number,
  // not as an unknown option.
  const Case cases[] = {
      {{"choose", "3"}, "no device numbered 3 (1 to 2"},
      {{"choose", "1", "0"}, "no device numbered 0"},
      {{"choose", "-1"}, "no device numbered -1"},
      {{"choose", "one"}, "unexpected argument one"},
      {{"choose", "--instance", "../x", "1"}, "--instance needs a name"},
      {{"choose", "--instance"}, "--instance needs a name"},
      {{"clear", "1"}, "unexpected argument 1"},
      {{"list", "1"}, "list takes no arguments"},
      {{"pick", "1"}, "unknown command pick"},
      {{}, "no command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QString err;
    EXPECT_EQ(run(c.args, nullptr, &err), 2);
    EXPECT_TRUE(err.contains(c.says)) << err.toStdString();
  }
  EXPECT_EQ(tv::WidgetInstanceStore(vkm::kAppGroupId).load(kKind, "default"), before);
  EXPECT_EQ(center.total(), requests) << "no reload after a refusal";
}

}  // namespace
