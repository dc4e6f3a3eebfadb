#pragma once
// The stand-in modules (vkmMEM, vkmBT, ... from modules/widgetfixture), bridges
// that search a folder of the test's choosing, and a model around a bridge.
#include "widgets/shared/YRCommonWidget.h"

#include <QString>
#include <QVariantMap>
#include <memory>

namespace wt {

// The built stand-in bundle NAME.vkmbundle3.
QString fixtureBundlePath(const QString& name);
// Copies a stand-in bundle to <dir>/<name>.vkmbundle3 with `info` merged into
// its Info.plist (an invalid value removes the key); the new path.
QString copyFixtureBundle(const QString& name, const QString& dir, const QVariantMap& info = {});

// A bridge that looks for `name` in `folder`, optionally without the plug-in
// locator.
class TestBridge : public YRCommonWidgetObjc {
 public:
  TestBridge(QString name, QString folder, bool withLocator = true)
      : name_(std::move(name)), folder_(std::move(folder)), withLocator_(withLocator) {}
  QString plugInsFolder() const override { return folder_; }
  QString bundlePluginName() const override { return name_; }
  const QMetaObject* pluginsLoaderClass() const override {
    return withLocator_ ? YRCommonWidgetObjc::pluginsLoaderClass() : nullptr;
  }

 private:
  QString name_, folder_;
  bool withLocator_;
};

std::unique_ptr<YRCommonWidgetObjc> makeBridge(const QString& name, const QString& folder, bool withLocator = true);

// A widget model that only holds the bridge.
class TestModel : public YRCommonWidget {
 public:
  explicit TestModel(std::unique_ptr<YRCommonWidgetObjc> bridge) : YRCommonWidget(std::move(bridge)) {}
  void init() override {}
  void updateData() override {}
};

// The stand-in module's counters and switches, by name.
int refreshes(const YRCommonWidgetObjc& bridge);
void setHeldBusy(const YRCommonWidgetObjc& bridge, bool busy);
void setModelDataFile(const YRCommonWidgetObjc& bridge, const QString& path);

}  // namespace wt
