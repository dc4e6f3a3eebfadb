// The tests that stand in a file system with a seccomp filter
// (tests/support/FailingCalls.h) skip, and say why, where no filter can be
// installed: a kernel without seccomp, a sandbox that forbids it. They
// failed there before. This executable runs them again with every filter
// refused.
#include "tests/support/FailingCalls.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstring>
#include <sys/syscall.h>

namespace {

// The tests of this executable that install a filter.
const QStringList kFiltered{"UserDefaultsTest.WithoutATradeOfNamesFilesAreStillKeptAside",
                            "UserDefaultsTest.AWriteOnAReadOnlyFileSystemSaysSo"};

struct Outcome {
  QString result;  // gtest's: "completed", "skipped"
  QString said;    // the messages of its skips and failures
};

// Each test case of a gtest XML report by its full name.
QMap<QString, Outcome> outcomes(const QByteArray& report) {
  QMap<QString, Outcome> found;
  QXmlStreamReader xml(report);
  QString current;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"testcase") {
      current = xml.attributes().value("classname").toString() + u'.' + xml.attributes().value("name").toString();
      found[current].result = xml.attributes().value("result").toString();
    } else if ((xml.name() == u"skipped" || xml.name() == u"failure") && !current.isEmpty()) {
      found[current].said += xml.attributes().value("message").toString() + u'\n';
    }
  }
  return found;
}

}  // namespace

TEST(FailingCalls, TestsSkipWhereNoFilterCanBeInstalled) {
  const tvtest::ChildCheck here = tvtest::inChildWhereCallsFail({SYS_getppid, 0, 0, EPERM}, [] { return true; });
  if (!here.ran) GTEST_SKIP() << "the tests skip here anyway: " << here.why.toStdString();
  // A sandbox that forbids filters, and a kernel without them.
  for (const int error : {EPERM, ENOSYS}) {
    SCOPED_TRACE(strerror(error));
    QTemporaryDir dir;
    const QString report = dir.filePath("report.xml");
    QProcess child;
    child.setChildProcessModifier([error] { tvtest::refuseSeccompFilters(error); });
    // Kept, not forwarded: CTest would take the child's skips for this test's.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=" + kFiltered.join(u':'), "--gtest_output=xml:" + report});
    ASSERT_TRUE(child.waitForStarted(tvtest::kPatienceMs));
    ASSERT_TRUE(child.waitForFinished(2 * tvtest::kPatienceMs));
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << "no test failed: " << output;
    const QMap<QString, Outcome> found = outcomes(tvtest::readFile(report));
    for (const QString& test : kFiltered) {
      ASSERT_TRUE(found.contains(test)) << test.toStdString() << ": " << output;
      EXPECT_EQ(found[test].result.toStdString(), "skipped") << test.toStdString();
      EXPECT_TRUE(found[test].said.contains(QString::fromLocal8Bit(strerror(error))))
          << test.toStdString() << ": " << found[test].said.toStdString();
    }
  }
}
