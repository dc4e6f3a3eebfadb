#pragma once
// Sensor entries and started temperature and fans modules for the sensor tests.
#include "common/modules/VKMPreferencesForModules.h"
#include "common/services/VKMXPCRequesterObject.h"
#include "tests/support/TestSupport.h"

#include <QVariantMap>
#include <memory>

namespace sensorstest {

// A temperature entry as the helper sends it.
QVariantMap temperature(const QString& title, double value);
// A fan entry; a negative maximum leaves "maxvalue" out.
QVariantMap fan(const QString& title, double rpm, double max);
float number(const QVariantMap& entry, const QString& key);

// A module as the host starts it: init, initMainApp, the settings store. Its
// model reads `client` instead of the shared client.
template <class Controller>
struct Module {
  explicit Module(const QString& id, VKMXPCRequesterObject* client = nullptr)
      : controller(std::make_unique<Controller>()) {
    controller->init();
    // Linked into the test, the classes live in the test's own bundle.
    controller->bundleIdentifier = id;
    controller->initMainApp();
    controller->setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
    if (client) controller->model()->xpcRequesterObject = client;
  }
  auto* views() const { return controller->viewsController(); }
  auto* model() const { return controller->model(); }
  // One refresh as the timer runs it, then the main queue's blocks.
  void refresh() const {
    controller->updateModel();
    controller->updateViews();
    tvtest::settle();
  }
  std::unique_ptr<Controller> controller;
};

}  // namespace sensorstest
