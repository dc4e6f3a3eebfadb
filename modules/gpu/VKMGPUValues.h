#pragma once
// The values the menu-bar view and the overview tile show for the chosen GPU,
// by value type (0 frames per second, 1 video memory in use, 2 utilisation).
// A figure the GPU does not publish is no reading: "-", an empty gauge.
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class VKMGPUValues {
 public:
  using Localizer = std::function<QString(const QString&)>;

  // Video memory in use, in percent of the entry's total; none without a
  // total above 0 and a free figure (most integrated GPUs publish neither).
  static std::optional<double> memoryPercent(const QVariantMap& gpu);
  // The entry's utilisation in percent; none when the GPU publishes none.
  static std::optional<double> utilization(const QVariantMap& gpu);
  // Whether the published table lists any graphics device.
  static bool hasDevice(const QVariantMap& modelData);
  // The value of a type: the frame rate, or the chosen GPU's memory share or
  // utilisation; none while no device is listed, when the figure is not
  // published (no frame rate without the private module, a GPU that keeps a
  // figure to itself), and for other types.
  static std::optional<double> value(qint64 type, const QVariantMap& modelData);
  // The value text: "%.0f" of the frame rate, "%.0f%%" of the memory share or
  // the utilisation, through the module's table and the user's locale; "-"
  // (no reading) without the value; empty for other types.
  static QString stringTemperature(qint64 type, const QVariantMap& modelData, const Localizer& loc);
  // The gauge's percentage, capped at 100 (a frame rate of 120 fills it);
  // none without the value.
  static std::optional<double> gaugeValue(qint64 type, const QVariantMap& modelData);
  // The title of each GPU of a table, by key: its model name, else (a device
  // the PCI database does not list) its maker's name with "GPU" ("AMD GPU";
  // "GPU" for a maker not known). Unnamed GPUs of one title are numbered in
  // the table's order ("AMD GPU 1", "AMD GPU 2").
  static QMap<QString, QString> titles(const QVariantMap& gpus);
  // A fraction as a whole percentage in the user's locale: 0.42 -> "42%".
  static QString floatToPercentageString(float fraction);
};
