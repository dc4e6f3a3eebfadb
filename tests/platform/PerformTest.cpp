/*
 * Checks calling a QObject's methods by a selector string, looked up at run time by the part
 * before the first colon. A selector without colons can also read a property. An unknown name or a
 * null target does nothing.
 */
#include "platform/core/Perform.h"
#include "tests/support/TestSupport.h"

namespace {
// Q_INVOKABLE puts the methods in the meta-object, where they can be found by name. "add" is both
// a property and a method, to show which one is chosen.
class Target : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool highlighted READ highlighted)
  Q_PROPERTY(int add READ addProperty)
 public:
  bool highlighted() const { return true; }
  // Never a sum the test expects, so an answer of 5 must come from the method.
  int addProperty() const { return -1; }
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
  // Only "add" names the method; "to:" just marks the second argument.
  EXPECT_EQ(tv::perform(&t, "add:to:", {2, 3}).toInt(), 5);
  EXPECT_EQ(tv::perform(&t, "echo:", {QStringLiteral("x")}).toString(), "x");
}

TEST(Perform, ASelectorWithoutArgumentsReadsAPropertyOfThatName) {
  Target t;
  EXPECT_TRUE(tv::responds(&t, "highlighted"));
  EXPECT_EQ(tv::perform(&t, "highlighted"), QVariant(true));
  // Only getters: a selector with arguments never names a property.
  EXPECT_FALSE(tv::responds(&t, "highlighted:"));
  EXPECT_FALSE(tv::perform(&t, "highlighted:", {false}).isValid());
  // A method of the name wins over a property.
  EXPECT_EQ(tv::perform(&t, "add", {2, 3}).toInt(), 5);
  // QObject's own property is readable too.
  t.setObjectName(QStringLiteral("t"));
  EXPECT_EQ(tv::perform(&t, "objectName").toString(), "t");
}

#include "PerformTest.moc"
