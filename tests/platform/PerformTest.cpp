#include "platform/core/Perform.h"
#include "tests/support/TestSupport.h"

namespace {
class Target : public QObject {
  Q_OBJECT
 public:
  QStringList calls;
  Q_INVOKABLE void noArgs() { calls << "noArgs"; }
  Q_INVOKABLE void takesObject(QObject* o) { calls << (o ? "object" : "nil"); }
  Q_INVOKABLE int add(int a, int b) { return a + b; }
  Q_INVOKABLE QVariant echo(const QVariant& v) { return v; }
};
}  // namespace

TEST(Perform, CallsByFirstKeywordAndIgnoresMissingMethods) {
  Target t;
  EXPECT_TRUE(tv::responds(&t, "noArgs"));
  EXPECT_TRUE(tv::responds(&t, "takesObject:"));
  EXPECT_FALSE(tv::responds(&t, "missing:"));
  EXPECT_FALSE(tv::responds(nullptr, "noArgs"));
  tv::perform(&t, "noArgs");
  tv::perform(&t, "takesObject:");  // a missing argument arrives as nil
  tv::perform(&t, "missing:");
  tv::perform(nullptr, "noArgs");
  EXPECT_EQ(t.calls, (QStringList{"noArgs", "nil"}));
  EXPECT_EQ(tv::perform(&t, "add:to:", {2, 3}).toInt(), 5);
  EXPECT_EQ(tv::perform(&t, "echo:", {QStringLiteral("x")}).toString(), "x");
}

#include "PerformTest.moc"
