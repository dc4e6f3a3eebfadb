/*
 * Supplies a small module for tests whose model data comes from a property list file. The
 * controller claims the refresh, the model reads and converts the file and publishes the result,
 * and updateViews() ends the processing later on the main thread. The file is the one set by the
 * test, else one named after the bundle in the directory given by TVTEST_WIDGET_DATA. Path and
 * flag are shared between controller and model under the model's mutex.
 */
#include "modules/widgetfixture/VKMModuleControllerWidgetFixture.h"

#include "common/kit/YRFormat.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/bundle/Nib.h"
#include "platform/core/Dispatch.h"
#include "platform/core/PropertyList.h"

#include <QFileInfo>
#include <QPointer>
#include <QWidget>

TV_REGISTER_CLASS(VKMModuleControllerWidgetFixture)
TV_REGISTER_CLASS(VKMModuleModelWidgetFixture)
TV_REGISTER_CLASS(VKMViewControllerWidgetFixture)

namespace {
void buildNib(tv::NibLoading& nib) {
  auto* owner = qobject_cast<VKMViewControllerWidgetFixture*>(nib.owner());
  auto* root = nib.make<QWidget>();
  if (owner) owner->setView(root);
}

QString bundleName(const QMetaObject* meta) {
  tv::Bundle* bundle = tv::Bundle::bundleForClass(meta);
  // A bundle path ending in "Foo.bar.bundle" gives "Foo.bar", as just the last suffix is dropped;
  // without a bundle the name is empty and no default file is used.
  return bundle ? QFileInfo(bundle->bundlePath()).completeBaseName() : QString();
}
}  // namespace

TV_REGISTER_NIB("VKMViewControllerWidgetFixture", buildNib)

const QMetaObject* VKMModuleControllerWidgetFixture::viewControllerClass() const {
  return &VKMViewControllerWidgetFixture::staticMetaObject;
}

const QMetaObject* VKMModuleControllerWidgetFixture::modelObjClass() const {
  return &VKMModuleModelWidgetFixture::staticMetaObject;
}

void VKMModuleControllerWidgetFixture::updateModel() {
  const auto claim = beginProcessing();
  // Without the claim the model is not touched, so refreshes() does not rise either.
  if (!claim) return;
  modulemodelobj->updateModel();
}

void VKMModuleControllerWidgetFixture::updateViews() {
  // The controller may be deleted before the queued call runs; the guarded pointer is then null.
  QPointer<VKMModuleControllerWidgetFixture> self(this);
  tv::dispatch::mainAsync([self] {
    // Read when the call runs, not when it is queued, so a hold set in between still keeps the
    // module busy.
    if (!self || self->heldBusy_) return;
    self->endProcessing();
  });
}

int VKMModuleControllerWidgetFixture::refreshes() const {
  auto* model = qobject_cast<VKMModuleModelWidgetFixture*>(modulemodelobj.get());
  return model ? model->refreshes.load() : 0;
}

// Marks the module busy at once and keeps updateViews() from ending that state; passing false
// lifts both.
void VKMModuleControllerWidgetFixture::setHeldBusy(bool busy) {
  heldBusy_ = busy;
  setIsProcessing(busy);
}

QString VKMModuleControllerWidgetFixture::modelDataFile() const {
  auto* model = qobject_cast<VKMModuleModelWidgetFixture*>(modulemodelobj.get());
  if (!model) return {};
  QMutexLocker lock(&model->mutex);
  // A path that was set wins even when it is empty, which lets a test ask for no data at all.
  if (model->fileSet) return model->file;
  const QString dir = qEnvironmentVariable("TVTEST_WIDGET_DATA");
  const QString name = bundleName(metaObject());
  return dir.isEmpty() || name.isEmpty() ? QString() : dir + u'/' + name + QStringLiteral(".plist");
}

void VKMModuleControllerWidgetFixture::setModelDataFile(const QString& path) {
  auto* model = qobject_cast<VKMModuleModelWidgetFixture*>(modulemodelobj.get());
  if (!model) return;
  QMutexLocker lock(&model->mutex);
  model->file = path;
  model->fileSet = true;
}

// Rebuilds the value recursively, because a property list has no type for date components. A
// dictionary holding nothing but "YRDateComponents" with a dictionary inside becomes that type;
// other dictionaries and arrays keep their shape and have their contents converted.
QVariant VKMModuleModelWidgetFixture::convert(const QVariant& value) {
  switch (tv::plist::kindOf(value)) {
    case tv::plist::Kind::Dictionary: {
      QVariantMap map = value.toMap();
      const QVariant components = map.value(QStringLiteral("YRDateComponents"));
      // With a second key beside it the dictionary is treated as ordinary data.
      if (map.size() == 1 && tv::plist::kindOf(components) == tv::plist::Kind::Dictionary) {
        const QVariantMap c = components.toMap();
        YRDateComponents out;
        auto field = [&](const char* key, qint64& target) {
          const QVariant v = c.value(QLatin1String(key));
          // A missing field keeps the default of YRDateComponents.
          if (v.isValid()) target = v.toLongLong();
        };
        field("year", out.year);
        field("month", out.month);
        field("day", out.day);
        field("hour", out.hour);
        field("minute", out.minute);
        return QVariant::fromValue(out);
      }
      for (auto i = map.begin(); i != map.end(); ++i) i.value() = convert(i.value());
      return map;
    }
    case tv::plist::Kind::Array: {
      QVariantList list = value.toList();
      for (QVariant& v : list) v = convert(v);
      return list;
    }
    default:
      return value;
  }
}

void VKMModuleModelWidgetFixture::updateModel() {
  // Counted before the file is looked for, so a refresh without a file counts too.
  ++refreshes;
  QString path;
  {
    // Held just while the path is chosen, so setModelDataFile() does not have to wait for the file
    // to be read.
    QMutexLocker lock(&mutex);
    path = file;
    if (!fileSet) {
      const QString dir = qEnvironmentVariable("TVTEST_WIDGET_DATA");
      const QString name = bundleName(metaObject());
      if (!dir.isEmpty() && !name.isEmpty()) path = dir + u'/' + name + QStringLiteral(".plist");
    }
  }
  QVariantMap data;
  // With no path the map stays empty and is still published, replacing the data of the previous
  // refresh.
  if (!path.isEmpty()) data = convert(tv::plist::readFile(path).value).toMap();
  setModelData(data);
}
