#pragma once
// The forms a boolean setting takes in a settings file (written by the
// application, by a hand, by an older version) and whether it reads as on.
// Every reader of a boolean setting answers as the settings layer does.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

namespace tvtest {

struct StoredBoolean {
  const char* what;
  QVariant stored;
  bool on;
};

inline const std::vector<StoredBoolean>& storedBooleans() {
  static const std::vector<StoredBoolean> cases{
      {"bool true", true, true},
      {"bool false", false, false},
      {"integer 1", qint64(1), true},
      {"integer 0", qint64(0), false},
      {"integer 2", qint64(2), true},
      {"integer -1", qint64(-1), true},
      {"real 0.5", 0.5, true},
      {"real 0", 0.0, false},
      {"text YES", QStringLiteral("YES"), true},
      {"text NO", QStringLiteral("NO"), false},
      {"text true", QStringLiteral("true"), true},
      {"text false", QStringLiteral("false"), false},
      {"text 1", QStringLiteral("1"), true},
      {"text 0", QStringLiteral("0"), false},
      {"text yes", QStringLiteral("yes"), true},
      {"text with spaces and zeros", QStringLiteral(" 007"), true},
      {"text the rule refuses", QStringLiteral("maybe"), false},
      {"empty text", QString(QLatin1String("")), false},
      {"data", QByteArray("1"), false},
      {"date", QDateTime::fromSecsSinceEpoch(86400, Qt::UTC), false},
      {"array", QVariantList{qint64(1)}, false},
      {"dictionary", QVariantMap{{QStringLiteral("on"), true}}, false},
  };
  return cases;
}

}  // namespace tvtest
