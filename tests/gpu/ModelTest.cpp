// The GPU model: the published table, the chosen GPU, the frame rate.
#include "common/services/YRGPUInfo.h"
#include "common/services/YRProcessExtraManager.h"
#include "modules/gpu/VKMGPUKeys.h"
#include "modules/gpu/VKMModuleModelGPU.h"
#include "tests/gpu/GPUTestSupport.h"

#include <QThread>
#include <cmath>
#include <limits>

namespace {

// Stands in for the private module's class.
class FakeExtra : public QObject {
  Q_OBJECT
 public:
  float fps = 0;
  // The lookup hands the object out as a plain QObject, so the method has to be invokable by name.
  Q_INVOKABLE float gpuFPS() const { return fps; }
};

// QVariantMap keeps its keys sorted and this one sorts before kAmd, which makes it the first entry
// when no choice is made.
const QString kIntel = QStringLiteral("0000:00:02.0");
const QString kAmd = QStringLiteral("0000:03:00.0");

// The last two cases differ in whether the key exists. A stale choice without any GPU publishes an
// empty entry, whereas no choice publishes none. QVariantMap() makes a valid QVariant and
// QVariant() an invalid one, so isValid() tells them apart.
TEST(GPUModel, SelectedGpuRules) {
  const QVariantMap two = gputest::twoGpus();
  const struct {
    const char* name;
    QVariantMap gpus;
    QString selected;
    QVariant expected;  // invalid: no "selectedGpu" at all
  } cases[] = {
      {"no choice: the first key's entry", two, QString(), two.value(kIntel)},
      {"a valid choice", two, kAmd, two.value(kAmd)},
      {"a stale choice falls back to the first", two, QStringLiteral("0000:09:00.0"), two.value(kIntel)},
      {"a stale choice and no GPU: an empty entry", {}, QStringLiteral("0000:09:00.0"), QVariantMap()},
      {"no choice and no GPU: no entry", {}, QString(), QVariant()},
  };
  for (const auto& c : cases) {
    const QVariantMap data = VKMModuleModelGPU::modelDataFor(c.gpus, c.selected, 0);
    EXPECT_EQ(data.value(gpu::kGpus).toMap(), c.gpus) << c.name;
    EXPECT_EQ(data.contains(gpu::kSelectedGpu), c.expected.isValid()) << c.name;
    if (c.expected.isValid()) {
      EXPECT_EQ(data.value(gpu::kSelectedGpu).toMap(), c.expected.toMap()) << c.name;
    }
    // A frame rate of 0 that was passed in is still a figure and is published.
    EXPECT_TRUE(data.contains(gpu::kFps)) << c.name;
  }
}

// 59.5 gives 60, 59.4 gives 59 and -0.5 gives -1. NaN has to become 0, as it would compare unequal
// even to itself.
TEST(GPUModel, FrameRateRoundsHalvesAwayFromZero) {
  const struct {
    float in;
    double out;
  } cases[] = {{59.5f, 60}, {59.4f, 59}, {0.5f, 1}, {0, 0}, {-0.5f, -1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(VKMModuleModelGPU::roundedFPS(c.in), c.out) << c.in;
}

class GPUModelUpdate : public tvtest::HomeTest {
 protected:
  // The lookup is shared by the process and may point to an object local to a test, so it is
  // emptied before another test can use it.
  void TearDown() override { YRProcessExtraManager::setClassLookup({}); }
};

TEST_F(GPUModelUpdate, PublishesTheCardOfTheDrmTreeAndTheFrameRate) {
  gputest::SysRoot root(gputest::amdgpuSysRoot());
  VKMModuleModelGPU model;
  model.init();
  model.updateModel();
  QVariantMap data = model.modelData();
  const QVariantMap gpus = data.value(gpu::kGpus).toMap();
  ASSERT_EQ(gpus.keys(), QStringList{QStringLiteral("0000:0b:00.0")});
  const QVariantMap card = gpus.first().toMap();
  EXPECT_EQ(card.value(gpu::kDeviceUtilization).toLongLong(), 42);
  EXPECT_EQ(card.value(gpu::kTotalVRAM).toLongLong(), 8LL << 30);
  EXPECT_EQ(card.value(gpu::kFreeVRAM).toLongLong(), 6LL << 30);
  // No GPU was chosen, so the only card is also the selected one.
  EXPECT_EQ(data.value(gpu::kSelectedGpu).toMap(), card);
  // Without the private module the frame rate is not measured: no figure, not 0.
  EXPECT_FALSE(data.contains(gpu::kFps));

  FakeExtra extra;
  extra.fps = 59.5f;
  YRProcessExtraManager::setClassLookup(
      [&extra](const QByteArray& name) -> QObject* { return name == "YRProcessExtra" ? &extra : nullptr; });
  // The same model finds the class at its next update, without a new init(), and rounds 59.5 to
  // 60.
  model.updateModel();
  EXPECT_EQ(model.modelData().value(gpu::kFps).toDouble(), 60.0);
}

// The sampler reads `busy` by reference, so each sampling sees its present value. A published
// table must be a snapshot: one that shared its entries with the sampler would change from 10 to
// 90 in the reader's hands.
TEST_F(GPUModelUpdate, PublishedTableKeepsWhatTheUpdateSaw) {
  int busy = 10;
  VKMModuleModelGPU model;
  model.init();
  model.gpuInfo = std::make_unique<YRGPUInfo>([&busy] {
    YRGPUDevices d;
    // The ids contain zero bytes, so their length of 4 is passed; without it QByteArray would stop
    // at the first zero.
    QVariantMap pci{{QStringLiteral("vendor-id"), QByteArray("\x02\x10\x00\x00", 4)},
                    {QStringLiteral("device-id"), QByteArray("\xbf\x73\x00\x00", 4)},
                    {QStringLiteral("model"), QByteArray("Navi")},
                    {QStringLiteral("acpi-path"), QStringLiteral("slot")}};
    QVariantMap accel{
        {QStringLiteral("IOPCIMatch"), QStringLiteral("0x73bf1002")},
        {QStringLiteral("PerformanceStatistics"), QVariantMap{{QStringLiteral("Device Utilization %"), busy}}}};
    d.pciDevices = {pci};
    d.accelerators = {accel};
    return d;
  });
  model.setSelectedGPUForMenuBar(QStringLiteral("slot"));
  model.updateModel();
  const QVariantMap first = model.modelData();
  busy = 90;
  model.gpuInfo->gpuCoresInformation();  // the sampler moves on
  const QVariantMap slot = first.value(gpu::kGpus).toMap().value(QStringLiteral("slot")).toMap();
  EXPECT_EQ(slot.value(gpu::kDeviceUtilization).toLongLong(), 10);
  EXPECT_EQ(first.value(gpu::kSelectedGpu).toMap().value(gpu::kDeviceUtilization).toLongLong(), 10);
  model.updateModel();
  EXPECT_EQ(model.modelData().value(gpu::kSelectedGpu).toMap().value(gpu::kDeviceUtilization).toLongLong(), 90);
}

// One thread updates without pause while this one changes the choice, so reading and writing the
// choice must be able to overlap.
TEST_F(GPUModelUpdate, ChoiceWrittenWhileUpdatesRunElsewhere) {
  gputest::SysRoot root(gputest::amdgpuSysRoot());
  VKMModuleModelGPU model;
  model.init();
  std::atomic<bool> stop{false};
  QThread* worker = QThread::create([&] {
    while (!stop) model.updateModel();
  });
  worker->start();
  // Even rounds name a GPU that doesn't exist and odd rounds the real one, so updates meet both
  // the fallback and the match. The last round, 1999, is odd and leaves the real card chosen.
  for (int i = 0; i < 2000; ++i)
    model.setSelectedGPUForMenuBar(i % 2 ? QStringLiteral("0000:0b:00.0") : QStringLiteral("gone-%1").arg(i));
  stop = true;
  // The worker uses the local model and flag by reference, so it must have ended before either
  // goes out of scope.
  worker->wait();
  delete worker;
  model.updateModel();
  EXPECT_EQ(model.modelData().value(gpu::kSelectedGpu).toMap().value(gpu::kDeviceUtilization).toLongLong(), 42);
}

}  // namespace

#include "ModelTest.moc"
