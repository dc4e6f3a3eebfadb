#pragma once
// Localised texts of the backup pane and its back-ends.
#include <QString>

class YRMessagesObject {
 public:
  // The application's string for `key` (the key itself when it has none).
  static QString YRLocalizeString(const QString& key);
  // A caption followed by a colon: the localised "%@:" filled with the key's string.
  static QString YRLocalizeTitledStringAll(const QString& key);
};
