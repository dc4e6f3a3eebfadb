// A quit waits for its last steps while the event loop runs on: each until
// it says it is done, or its bound passes.
#include "platform/core/QuitSteps.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

namespace {

TEST(QuitSteps, AQuitWaitsInTheEventLoopForEachStepOrItsBound) {
  struct Case {
    const char* what;
    bool lateStepAnswers;  // else only its bound ends the wait
  };
  const Case cases[] = {{"every step answers", true}, {"a step never answers", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList seen;
    auto owner = std::make_unique<QObject>();
    // Answers from the event loop, after the quit was asked.
    tv::quitSteps::add(owner.get(), c.lateStepAnswers ? tvtest::kPatienceMs * 10 : 100,
                       [&, late = c.lateStepAnswers](std::function<void()> done) {
                         seen << QStringLiteral("held step");
                         QTimer::singleShot(0, owner.get(), [&, done, late] {
                           seen << QStringLiteral("the loop runs on");
                           if (late) done();
                         });
                       });
    // Answers at once, twice: once counts.
    tv::quitSteps::add(owner.get(), 0, [&](std::function<void()> done) {
      seen << QStringLiteral("quick step");
      done();
      done();
    });
    // One whose owner went is not run.
    {
      QObject gone;
      tv::quitSteps::add(&gone, 0, [&](std::function<void()> done) {
        seen << QStringLiteral("step of an owner that went");
        done();
      });
    }
    QTimer::singleShot(0, [&] {
      QCoreApplication::quit();
      seen << QStringLiteral("quit asked");
      // Asked again meanwhile: the same quit.
      QCoreApplication::quit();
    });
    QCoreApplication::exec();
    seen << QStringLiteral("loop ended");
    EXPECT_EQ(seen.join(u", "),
              QStringLiteral("held step, quick step, quit asked, the loop runs on, loop ended"));
    // Its steps end with it.
    owner.reset();
  }
}

}  // namespace
