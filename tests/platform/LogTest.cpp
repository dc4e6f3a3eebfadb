// Outside input in a log line: bounded, and never a line of its own.
#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(Log, OutsideInputIsCutAndCannotStartALine) {
  // Outside the Basic Multilingual Plane, so this one character takes two UTF-16 units in a
  // QString. The last case's input is therefore kMaxLoggedInput - 1 + 2 + 2 = kMaxLoggedInput + 3
  // units long, and a cut at the limit would split the pair, so the whole emoji goes.
  const QString emoji = QStringLiteral("\U0001F600");
  struct Case {
    const char* what;
    QString input;
    QString logged;
  };
  const Case cases[] = {
      {"short text stays", QStringLiteral("--not-an-option"), QStringLiteral("--not-an-option")},
      {"line breaks and controls are escaped", QStringLiteral("a\nb\r\tc\x1b[31m"),
       QStringLiteral("a\\nb\\r\\tc\\x1b[31m")},
      {"cut at the limit, saying how long it was", QString(500000, u'x'),
       QString(tv::kMaxLoggedInput, u'x') + QStringLiteral("… (500000 characters)")},
      {"never half a character",
       QString(tv::kMaxLoggedInput - 1, u'x') + emoji + QStringLiteral("yz"),
       QString(tv::kMaxLoggedInput - 1, u'x') + QStringLiteral("… (%1 characters)").arg(tv::kMaxLoggedInput + 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(tv::forLog(c.input), c.logged) << c.what;
}

}  // namespace
