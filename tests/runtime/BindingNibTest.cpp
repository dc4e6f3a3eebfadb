// Bindings (immediate push, replacement, unbinding) and nibs (outlets before
// awakeFromNib, the fixed order, ownership of the top-level objects).
#include "platform/bundle/Binding.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/Nib.h"
#include "platform/bundle/ViewController.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantMap>
#include <QWidget>
#include <thread>

namespace {

class Source : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap modelData READ modelData WRITE setModelData NOTIFY modelDataChanged)
  Q_PROPERTY(int plain READ plain)
 public:
  QVariantMap modelData() const { return data_; }
  void setModelData(const QVariantMap& d) {
    data_ = d;
    Q_EMIT modelDataChanged(d);
  }
  int plain() const { return 7; }
 Q_SIGNALS:
  void modelDataChanged(const QVariantMap&);

 private:
  QVariantMap data_;
};

class Target : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap modelData READ modelData WRITE setModelData)
  Q_PROPERTY(int plain READ plain WRITE setPlain)
 public:
  QVariantMap modelData() const { return data_; }
  void setModelData(const QVariantMap& d) {
    data_ = d;
    ++writes;
    lastThread = QThread::currentThread();
  }
  int plain() const { return plain_; }
  void setPlain(int v) { plain_ = v; }
  int writes = 0;
  QThread* lastThread = nullptr;

 private:
  QVariantMap data_;
  int plain_ = 0;
};

TEST(Binding, PushesAtOnceAndOnEveryReplacement) {
  Source source;
  source.setModelData({{"v", 1}});
  Target target;
  ASSERT_TRUE(tv::bind(&target, "modelData", &source, "modelData"));
  EXPECT_EQ(target.writes, 1);
  EXPECT_EQ(target.modelData().value("v").toInt(), 1);

  source.setModelData({{"v", 2}});
  EXPECT_EQ(target.modelData().value("v").toInt(), 2);

  // Delivered synchronously on the publishing thread.
  std::thread worker([&] { source.setModelData({{"v", 3}}); });
  worker.join();
  EXPECT_EQ(target.modelData().value("v").toInt(), 3);
  EXPECT_NE(target.lastThread, QThread::currentThread());

  // Binding again replaces the earlier binding rather than adding one.
  Source other;
  ASSERT_TRUE(tv::bind(&target, "modelData", &other, "modelData"));
  const int writes = target.writes;
  source.setModelData({{"v", 4}});
  EXPECT_EQ(target.writes, writes);

  tv::unbind(&target, "modelData");
  EXPECT_FALSE(tv::isBound(&target, "modelData"));
  other.setModelData({{"v", 5}});
  EXPECT_EQ(target.writes, writes);
}

TEST(Binding, EndsWithEitherObjectAndRefusesMissingKeys) {
  Target target;
  {
    Source source;
    tv::bind(&target, "modelData", &source, "modelData");
  }
  EXPECT_TRUE(tv::isBound(&target, "modelData"));  // nothing left to push from, nothing breaks
  Source source;
  {
    Target shortLived;
    tv::bind(&shortLived, "modelData", &source, "modelData");
  }
  source.setModelData({{"v", 1}});  // no dangling delivery

  EXPECT_FALSE(tv::bind(&target, "noSuchKey", &source, "modelData"));
  EXPECT_FALSE(tv::bind(&target, "modelData", &source, "noSuchKey"));
  EXPECT_FALSE(tv::bind(nullptr, "modelData", &source, "modelData"));
  // A source key without a change signal is pushed once.
  EXPECT_TRUE(tv::bind(&target, "plain", &source, "plain"));
  EXPECT_EQ(target.plain(), 7);
}

// A nib registered by this test program, so it lives in the main bundle.
QStringList gEvents;

class NibView : public QWidget {
  Q_OBJECT
 public:
  explicit NibView(QString name, QWidget* parent = nullptr) : QWidget(parent), name_(std::move(name)) {}
  Q_INVOKABLE void awakeFromNib() { gEvents << "awake " + name_ + (peer ? " peer=" + peer->name_ : QString()); }
  QPointer<NibView> peer;

 private:
  QString name_;
};

class NibOwner : public tv::ViewController {
  Q_OBJECT
 public:
  void awakeFromNib() override { gEvents << QStringLiteral("awake owner outlet=%1").arg(outlet ? "yes" : "no"); }
  void viewDidLoad() override { gEvents << "viewDidLoad"; }
  QPointer<NibView> outlet;
};

void buildTestNib(tv::NibLoading& nib) {
  auto* owner = qobject_cast<NibOwner*>(nib.owner());
  auto* root = nib.make<NibView>(QStringLiteral("root"));
  auto* child = nib.make<NibView>(QStringLiteral("child"), root);
  auto* loose = nib.make<NibView>(QStringLiteral("loose"));
  root->peer = loose;  // outlets between objects are connected before anyone awakes
  loose->peer = child;
  owner->outlet = child;
  owner->setView(root);
  gEvents << "built";
}

TV_REGISTER_NIB("NibOwnerTest", buildTestNib)

TEST(Nib, ConnectsOutletsThenAwakesInOrder) {
  gEvents.clear();
  QPointer<QWidget> root, loose;
  {
    NibOwner owner;
    owner.initWithNibName("NibOwnerTest", nullptr);
    EXPECT_FALSE(owner.isViewLoaded());
    root = owner.view();  // loads the nib
    ASSERT_TRUE(root);
    EXPECT_EQ(gEvents, QStringList({"built", "awake root peer=loose", "awake child", "awake loose peer=child",
                                    "awake owner outlet=yes", "viewDidLoad"}));
    EXPECT_EQ(owner.topLevelObjects().size(), 2);  // root and loose; child belongs to root
    loose = qobject_cast<QWidget*>(owner.topLevelObjects().last().data());
    owner.loadView();  // once only
    EXPECT_EQ(gEvents.size(), 6);
    EXPECT_TRUE(tv::Nib::exists("NibOwnerTest", tv::Bundle::mainBundle()));
  }
  EXPECT_FALSE(root);  // the owner's top-level objects go with it
  EXPECT_FALSE(loose);
}

TEST(Nib, MissingNibLeavesOutletsEmpty) {
  NibOwner owner;
  owner.initWithNibName("NoSuchNib", nullptr);
  tvtest::LogCapture log;
  EXPECT_EQ(owner.view(), nullptr);
  EXPECT_TRUE(log.contains("NoSuchNib"));
  EXPECT_FALSE(owner.outlet);
  // A nib of the main bundle is not found in another bundle.
  QTemporaryDir other;
  EXPECT_FALSE(tv::Nib::exists("NibOwnerTest", tv::Bundle::bundleWithPath(other.path())));
}

TEST(Nib, ObjectsGivenAParentStayWithIt) {
  gEvents.clear();
  QWidget host;
  QPointer<QWidget> root;
  {
    NibOwner owner;
    owner.initWithNibName("NibOwnerTest", nullptr);
    root = owner.view();
    root->setParent(&host);  // the host took the view
  }
  EXPECT_TRUE(root);
}

}  // namespace

#include "BindingNibTest.moc"
