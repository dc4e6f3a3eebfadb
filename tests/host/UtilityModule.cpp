// The demo module with utility items, whose titles its Info key
// HostTestUtilities lists.
#include "VKMModuleControllerDemo.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/menu/Menu.h"

#include <QCoreApplication>
#include <memory>

// Builds a menu from a list of titles in the bundle's Info dictionary and logs which items are
// chosen. An item's action calls openUtility on the module, which appends the bundle identifier
// and the item's tag to a property of the application object.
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
      // Tags follow the list order from 10, so three titles get 10, 11 and 12; a missing key
      // leaves the menu empty.
      qint64 tag = 10;
      for (const QVariant& title : titles) menu_->addItem(title.toString(), this, "openUtility:")->setTag(tag++);
    }
    return menu_.get();
  }
  // The tests read who chose what from the application object.
  Q_INVOKABLE void openUtility(QObject* sender) {
    // The property comes back as a copy, so the longer list has to be written back below.
    QVariantList chosen = qApp->property("hostTestUtilityChosen").toList();
    chosen.append(QVariant(QVariantList{tv::Bundle::bundleForClass(metaObject())->bundleIdentifier(),
                                        sender ? sender->property("tag") : QVariant()}));
    qApp->setProperty("hostTestUtilityChosen", chosen);
  }

 private:
  std::unique_ptr<tv::Menu> menu_;
};

TV_REGISTER_CLASS(VKMModuleControllerHostUtility)

#include "UtilityModule.moc"
