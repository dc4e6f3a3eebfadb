/*
 * Copies the network module's record into typed optional fields and lays them out as titled rows
 * for the two views. updateData replaces the stored record on each refresh, and the row functions
 * depend on nothing but the record they are given. The text and counterText helpers decide how an
 * absent field looks.
 */
#include "widgets/network/YRWidgetNetModel.h"

#include "common/kit/YRFormat.h"
#include "platform/core/Log.h"
#include "widgets/shared/YRWidgetValues.h"

using namespace YRWidgetValues;

YRWidgetNetData YRWidgetNetData::fromModelData(const QVariantMap& d) {
  YRWidgetNetData r;
  // The key spellings are mixed and must match exactly. A wrong one raises no error: the field is
  // simply absent, and its row shows a dash or a zero size.
  r.activeMacAddress = stringValue(d, QStringLiteral("ActiveMACAddress"));
  r.dns1 = stringValue(d, QStringLiteral("DNS1"));
  r.dns2 = stringValue(d, QStringLiteral("DNS2"));
  r.router = stringValue(d, QStringLiteral("Router"));
  r.deviceName = stringValue(d, QStringLiteral("device_name"));
  r.netLocalIP = stringValue(d, QStringLiteral("netLocalIP"));
  r.netPublicIP = stringValue(d, QStringLiteral("netPublicIP"));
  r.nettotalIN = unsignedValue(d, QStringLiteral("nettotalIN"));
  r.nettotalOUT = unsignedValue(d, QStringLiteral("nettotalOUT"));
  r.subNetMasks = stringValue(d, QStringLiteral("subNetMasks"));
  return r;
}

QString YRWidgetNetData::text(const std::optional<QString>& value) { return value.value_or(QStringLiteral("-")); }

QString YRWidgetNetData::counterText(const std::optional<quint64>& bytes) {
  // The conversion to double is exact up to 2^53 bytes; larger counts may be rounded.
  return YRFormat::doubleCapacityToString(static_cast<double>(bytes.value_or(0)));
}

YRWidgetNetModel::~YRWidgetNetModel() { tv::log(QStringLiteral("VKM-WIDGET DEINIT YRWidgetNetModel")); }

// Assigning a whole new record drops an address the module has stopped giving.
void YRWidgetNetModel::updateData() { data = YRWidgetNetData::fromModelData(objcShortcut->modelData()); }

std::vector<YRWidgetNetRow> YRWidgetNetSmallRows(const YRWidgetNetData& d) {
  using D = YRWidgetNetData;
  // Since both addresses are titled "IP", their order is all that tells the public one from the
  // local one.
  return {{QStringLiteral("Interface"), D::text(d.deviceName)},
          {QStringLiteral("IP"), D::text(d.netPublicIP)},
          {QStringLiteral("IP"), D::text(d.netLocalIP)},
          {QStringLiteral("Upload"), D::counterText(d.nettotalOUT)},
          {QStringLiteral("Download"), D::counterText(d.nettotalIN)}};
}

std::vector<YRWidgetNetRow> YRWidgetNetMediumRows(const YRWidgetNetData& d) {
  using D = YRWidgetNetData;
  // Rows are kept for absent fields, so a missing second DNS server shows as a dash and the count
  // stays at nine.
  return {{QStringLiteral("Interface"), D::text(d.deviceName)},
          {QStringLiteral("Public IP"), D::text(d.netPublicIP)},
          {QStringLiteral("Local IP"), D::text(d.netLocalIP)},
          {QStringLiteral("Upload"), D::counterText(d.nettotalOUT)},
          {QStringLiteral("Download"), D::counterText(d.nettotalIN)},
          {QStringLiteral("Router"), D::text(d.router)},
          {QStringLiteral("DNS"), D::text(d.dns1)},
          {QStringLiteral("DNS"), D::text(d.dns2)},
          {QStringLiteral("MAC Address"), D::text(d.activeMacAddress)}};
}
