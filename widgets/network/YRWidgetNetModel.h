#pragma once
// The network widget's model: the interface record of the network module as
// typed fields, and the texts the views show.
#include "widgets/shared/YRCommonWidget.h"

#include <QString>
#include <QVariantMap>
#include <optional>

struct YRWidgetNetData {
  std::optional<QString> activeMacAddress;
  std::optional<QString> dns1;
  std::optional<QString> dns2;
  std::optional<QString> router;
  std::optional<QString> deviceName;
  std::optional<QString> netLocalIP;
  std::optional<QString> netPublicIP;
  std::optional<quint64> nettotalIN;   // bytes received since the interface came up
  std::optional<quint64> nettotalOUT;  // bytes sent
  std::optional<QString> subNetMasks;  // read, never shown

  // Reads the ten keys of the module's record: a text that is not a string,
  // or a counter that is not a whole number from 0 to 2^64 - 1, is absent.
  static YRWidgetNetData fromModelData(const QVariantMap& modelData);

  // An address or name: the text, "-" when absent.
  static QString text(const std::optional<QString>& value);
  // A byte counter as a size in units of 1024; an absent one reads as 0 bytes.
  static QString counterText(const std::optional<quint64>& bytes);
};

class YRWidgetNetModel : public YRCommonWidget {
 public:
  explicit YRWidgetNetModel(std::unique_ptr<YRCommonWidgetObjc> bridge = nullptr)
      : YRCommonWidget(std::move(bridge)) {}
  ~YRWidgetNetModel() override;
  void init() override { data = YRWidgetNetData(); }
  void updateData() override;

  YRWidgetNetData data;
};

// One title (a key of the extension's string table) and its value.
struct YRWidgetNetRow {
  QString title;
  QString value;
  bool operator==(const YRWidgetNetRow&) const = default;
};

// The five rows of the small view: interface, public then local address
// (both titled "IP"), upload, download.
std::vector<YRWidgetNetRow> YRWidgetNetSmallRows(const YRWidgetNetData& data);
// The nine rows of the medium view: those five with their own titles, then
// router, two DNS servers and the hardware address.
std::vector<YRWidgetNetRow> YRWidgetNetMediumRows(const YRWidgetNetData& data);
