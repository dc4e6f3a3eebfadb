// The demo module with utility items, whose titles its Info key
// HostTestUtilities lists.
#include "VKMModuleControllerDemo.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/menu/Menu.h"

#include <memory>

class VKMModuleControllerHostUtility : public VKMModuleControllerDemo {
  Q_OBJECT
 public:
  VKMModuleControllerHostUtility() = default;

  QObject* moduleMenuPref() override {
    if (!menu_) {
      menu_ = std::make_unique<tv::Menu>();
      const QVariantList titles = tv::Bundle::bundleForClass(metaObject())
                                      ->objectForInfoDictionaryKey(QStringLiteral("HostTestUtilities"))
                                      .toList();
      for (const QVariant& title : titles) menu_->addItem(title.toString(), this, "openUtility:");
    }
    return menu_.get();
  }
  Q_INVOKABLE void openUtility(QObject*) {}

 private:
  std::unique_ptr<tv::Menu> menu_;
};

TV_REGISTER_CLASS(VKMModuleControllerHostUtility)

#include "UtilityModule.moc"
