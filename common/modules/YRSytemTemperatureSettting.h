#pragma once
// Follows the user's choice of Celsius or Fahrenheit, which on Linux is the
// measurement system of the locale.
#include <QLocale>
#include <QObject>

namespace vkm {
inline const QString kSystemTemperatureDidChange = QStringLiteral("YRSystemTemperatureDidChange");
inline const QString kCurrentLocaleDidChange = QStringLiteral("NSCurrentLocaleDidChangeNotification");
}  // namespace vkm

class YRSytemTemperatureSettting : public QObject {
  Q_OBJECT
 public:
  static YRSytemTemperatureSettting* sharedInstance();

  // 0 Celsius, 1 Fahrenheit, -1 neither; kept in _temperatureSetting.
  int temperatureSetting();
  static int temperatureSettingForLocale(const QLocale& locale);
  void setSystemTemperatureUsed(bool used);
  bool systemTemperatureUsed() const { return systemTemperatureUsed_; }
  void resitrationNotification();
  Q_INVOKABLE void localDidUpdate();

 private:
  YRSytemTemperatureSettting() = default;
  int _temperatureSetting = -1;
  bool systemTemperatureUsed_ = false;
};
