/*
 * Fetches texts from the host; the caption's colon comes from a localised format, so a language
 * can change it.
 */
#include "app/services/YRMessagesObject.h"

#include "app/core/HostBundle.h"
#include "common/kit/YRFormat.h"

QString YRMessagesObject::YRLocalizeString(const QString& key) { return host::localized(key); }

QString YRMessagesObject::YRLocalizeTitledStringAll(const QString& key) {
  return YRFormat::fillFormat(host::localized(QStringLiteral("%@:")), {YRLocalizeString(key)});
}
