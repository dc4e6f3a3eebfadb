#pragma once
// A Bluetooth widget model on the stand-in vkmBT module, whose "devices" come
// from a property-list file the test writes.
#include "platform/core/PropertyList.h"
#include "platform/widgetkit/WidgetHost.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/bluetooth/YRWidgetBtModel.h"

#include <QTemporaryDir>

namespace btt {

// A device record with the keys the module writes; an invalid level is left out.
inline QVariantMap device(const QString& address, const QVariant& level, const QString& name = {}) {
  QVariantMap d{{"address", address}, {"iconIdentifier", qint64(4)}, {"isconnected", qint64(1)}};
  if (level.isValid()) d["batteryLevel"] = level;
  if (!name.isNull()) d["name"] = name;
  return d;
}

inline QVariantMap devices(const QList<QVariantMap>& list) {
  QVariantMap out;
  for (const QVariantMap& d : list) out.insert(d.value("address").toString(), d);
  return out;
}

class BtWidgetTest : public tvtest::HomeTest {
 protected:
  QTemporaryDir data;
  QString file() const { return data.filePath("bt.plist"); }
  // The module's modelData is `modelData`; a model refreshed once.
  std::unique_ptr<YRWidgetBtModel> modelWithData(const QVariantMap& modelData) {
    EXPECT_TRUE(tv::plist::writeFile(file(), modelData));
    auto bridge = wt::makeBridge("vkmBT", QStringLiteral(TV_WIDGET_FIXTURE_BUNDLES_DIR));
    wt::setModelDataFile(*bridge, file());
    auto m = std::make_unique<YRWidgetBtModel>(std::move(bridge));
    m->init();
    refresh(*m);
    return m;
  }
  // As a provider does: the module's refresh, then the model's; the module
  // clears its busy mark on the main queue.
  static void refresh(YRWidgetBtModel& m) {
    tv::WidgetHost::drainMainQueue();
    m.objcShortcut->updateModel();
    m.updateData();
    tv::WidgetHost::drainMainQueue();
  }
  std::unique_ptr<YRWidgetBtModel> model(const QList<QVariantMap>& list) {
    return modelWithData(QVariantMap{{"devices", devices(list)}});
  }
};

}  // namespace btt
