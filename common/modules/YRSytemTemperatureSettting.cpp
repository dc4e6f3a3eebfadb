/*
 * Turns the current locale's measurement system into a unit code and, while the setting is in use,
 * posts a change when that code differs from the last one read. Switching use on or off adds or
 * removes the locale observer.
 */
#include "common/modules/YRSytemTemperatureSettting.h"

#include "platform/core/NotificationCenter.h"

YRSytemTemperatureSettting* YRSytemTemperatureSettting::sharedInstance() {
  static YRSytemTemperatureSettting* shared = new YRSytemTemperatureSettting;
  return shared;
}

int YRSytemTemperatureSettting::temperatureSettingForLocale(const QLocale& locale) {
  switch (locale.measurementSystem()) {
    case QLocale::MetricSystem:
    case QLocale::ImperialUKSystem:  // the United Kingdom gives temperatures in Celsius
      return 0;
    case QLocale::ImperialUSSystem:
      return 1;
  }
  return -1;
}

int YRSytemTemperatureSettting::temperatureSetting() {
  _temperatureSetting = temperatureSettingForLocale(QLocale());
  return _temperatureSetting;
}

void YRSytemTemperatureSettting::setSystemTemperatureUsed(bool used) {
  systemTemperatureUsed_ = used;
  if (used)
    resitrationNotification();
  else
    tv::NotificationCenter::defaultCenter().removeObserver(this);
}

void YRSytemTemperatureSettting::resitrationNotification() {
  // Sets the baseline, so that the next locale change is compared with today's unit and not with
  // the initial -1.
  temperatureSetting();
  tv::NotificationCenter::defaultCenter().addObserver(this, vkm::kCurrentLocaleDidChange,
                                                      [this](const tv::Notification&) { localDidUpdate(); });
}

void YRSytemTemperatureSettting::localDidUpdate() {
  // Saved first, because temperatureSetting() overwrites the field. Metric to US goes from 0 to 1
  // and posts; metric to UK stays 0 and does not.
  const int before = _temperatureSetting;
  if (temperatureSetting() != before) tv::NotificationCenter::defaultCenter().post(vkm::kSystemTemperatureDidChange);
}
