/*
 * Turns the disk module's untyped dictionary into typed records and works out the texts and shares
 * the views draw. updateData reads the bridge and replaces both stored members; the text and share
 * methods then work on those records alone, so their results hold until the next refresh.
 * displayShowUsedSetting is different: it asks the bridge again at each call. A missing figure
 * stays an empty optional until it is shown, where it becomes a dash or a fixed share.
 */
#include "widgets/disk/YRWidgetDiskModel.h"

#include "widgets/shared/YRWidgetValues.h"

#include <QHashFunctions>

using namespace YRWidgetValues;

namespace {

const QString kDisks = QStringLiteral("disks");
const QString kMenuBarDisplay = QStringLiteral("menuBarDisplay");

QString capacityOf(const std::optional<double>& bytes) {
  return bytes ? YRFormat::doubleCapacityDiskToString(*bytes) : QStringLiteral("-");
}

QString capacityText(const std::optional<double>& free, const std::optional<double>& capacity) {
  const QString freeText = capacityOf(free);
  // A dash from either figure replaces the whole phrase, so the text never reads like "- of 500
  // GB".
  if (freeText == QLatin1String("-")) return freeText;
  const QString capacityText = capacityOf(capacity);
  if (capacityText == QLatin1String("-")) return capacityText;
  return freeText + QStringLiteral(" of ") + capacityText;
}

// The share the ring leaves out (v): 0 without figures or capacity, so the
// ring is full; else the free share when showing the used one and back.
double ringComplement(const YRWidgetSelectedDiskData& d) {
  if (!d.selectedFree || !d.selectedStorage || *d.selectedStorage == 0) return 0;
  const double used = (*d.selectedStorage - *d.selectedFree) / *d.selectedStorage;
  // With a capacity of 500 and 125 free, used is 0.75. Showing the used share returns 0.25, so the
  // ring draws 0.75; showing the free share returns 0.75, so the ring draws 0.25.
  return d.displayShowUsed.value_or(true) ? 1 - used : used;
}

template <class T>
size_t hashOptional(const std::optional<T>& v, size_t seed) {
  // Presence is hashed along with the value, so an absent figure and a present 0 feed different
  // input to the hash.
  return v ? qHashMulti(seed, true, *v) : qHash(false, seed);
}

}  // namespace

// The leading :: reaches the helper above; the bare name would find this member, which takes no
// arguments.
QString YRWidgetDiskData::capacityText() const { return ::capacityText(free, total); }

QString YRWidgetDiskData::freeText() const { return capacityOf(free); }

double YRWidgetDiskData::barFraction() const {
  // 500 in total with 125 free gives 0.75. Missing figures give an empty bar here, while the ring
  // is drawn full for them.
  if (!free || !total || *total == 0) return 0;
  return (*total - *free) / *total;
}

size_t qHash(const YRWidgetDiskData& d, size_t seed) noexcept {
  // Each result seeds the next field, so the order counts. The fields are the same ones operator==
  // compares, which keeps equal records at equal hashes; a new field belongs in this chain too.
  for (const auto* s : {&d.name, &d.path, &d.volume, &d.devicePath}) seed = hashOptional(*s, seed);
  seed = hashOptional(d.total, seed);
  seed = hashOptional(d.free, seed);
  return hashOptional(d.ejectable, seed);
}

QString YRWidgetSelectedDiskData::capacityText() const { return ::capacityText(selectedFree, selectedStorage); }

double YRWidgetSelectedDiskData::ringFraction() const { return 1 - ringComplement(*this); }

QString YRWidgetSelectedDiskData::percentText() const {
  if (!selectedStorage || !selectedFree || *selectedStorage == 0) return QStringLiteral("-");
  const double v = ringComplement(*this);
  // Only an exact 0 is caught. A share of 99.7 % passes and is rounded to "100%" by the format
  // below.
  if (v == 0) return QStringLiteral("-");
  return cFormat("%.0f", (1 - v) * 100) + QLatin1Char('%');
}

size_t qHash(const YRWidgetSelectedDiskData& d, size_t seed) noexcept {
  seed = hashOptional(d.selectedBusy, seed);
  seed = hashOptional(d.selectedFree, seed);
  seed = hashOptional(d.selectedStorage, seed);
  return hashOptional(d.displayShowUsed, seed);
}

void YRWidgetDiskModel::updateData() {
  const QVariantMap modelData = objcShortcut->modelData();
  std::vector<YRWidgetDiskData> volumes;
  const QVariant disks = modelData.value(kDisks);
  const int kind = disks.metaType().id();
  if (kind == QMetaType::QVariantList || kind == QMetaType::QStringList) {
    const QVariantList list = disks.toList();
    volumes.reserve(size_t(list.size()));
    for (const QVariant& element : list) {
      std::optional<QVariantMap> dictionary;
      // An element that is not a map still adds a record with every field absent, so positions
      // keep matching the module's list.
      if (element.metaType().id() == QMetaType::QVariantMap) dictionary = element.toMap();
      volumes.push_back(diskDataFromDictionary(dictionary));
    }
  }
  // Assigned even when the key was missing or of another kind, so volumes from an earlier refresh
  // do not linger.
  data = std::move(volumes);

  YRWidgetSelectedDiskData selected;
  selected.selectedBusy = doubleValue(modelData, QStringLiteral("selectedBusy"));
  selected.selectedFree = doubleValue(modelData, QStringLiteral("selectedFree"));
  selected.selectedStorage = doubleValue(modelData, QStringLiteral("selectedStorage"));
  selected.displayShowUsed = displayShowUsedSetting();
  selectedData = selected;
}

YRWidgetDiskData YRWidgetDiskModel::diskDataFromDictionary(const std::optional<QVariantMap>& dictionary) {
  YRWidgetDiskData d;
  if (!dictionary) return d;
  const QVariantMap& m = *dictionary;
  d.name = stringValue(m, QStringLiteral("name"));
  d.path = stringValue(m, QStringLiteral("path"));
  d.volume = stringValue(m, QStringLiteral("volumeUUID"));
  d.total = doubleValue(m, QStringLiteral("total"));
  d.free = doubleValue(m, QStringLiteral("free"));
  d.ejectable = integerValue(m, QStringLiteral("ejectable"));
  d.devicePath = stringValue(m, QStringLiteral("devicePath"));
  return d;
}

bool YRWidgetDiskModel::displayShowUsedFor(const QVariant& menuBarDisplay) {
  return zeroOrOneValue(menuBarDisplay).value_or(false);
}

bool YRWidgetDiskModel::displayShowUsedSetting() const {
  return displayShowUsedFor(objcShortcut->preferencesForKey(kMenuBarDisplay));
}
