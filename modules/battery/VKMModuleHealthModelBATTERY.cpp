#include "modules/battery/VKMModuleHealthModelBATTERY.h"

#include "common/modules/VKMIsLaptop.h"
#include "platform/core/Dispatch.h"
#include "platform/core/PropertyList.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QVariantList>

namespace {

// The profiler's power report is a few tens of kilobytes; anything far larger
// is not it, and is not kept in memory.
constexpr qsizetype kMaxOutput = 16 * 1024 * 1024;

QMutex programMutex;
QString& programPath() {
  static QString path = QStringLiteral("/usr/sbin/system_profiler");
  return path;
}

}  // namespace

VKMModuleHealthModelBATTERY::VKMModuleHealthModelBATTERY() = default;

VKMModuleHealthModelBATTERY::~VKMModuleHealthModelBATTERY() {
  if (!running_) return;
  running_->disconnect(this);
  running_->kill();
  // Reaped when it ends at once, as a killed tool does; one that does not (in
  // the kernel's uninterruptible sleep) is left to end on its own rather than
  // hold the caller: deleting its QProcess would wait for it without a bound.
  if (running_->waitForFinished(1000)) delete running_.data();
}

void VKMModuleHealthModelBATTERY::endRun(QProcess* process) {
  process->disconnect(this);
  if (process->state() == QProcess::NotRunning) {
    process->deleteLater();
    return;
  }
  // Its output is no figure: what it gave so far is dropped, and its QProcess
  // goes once the kill has ended it.
  connect(process, &QProcess::finished, process, &QObject::deleteLater);
  process->kill();
}

void VKMModuleHealthModelBATTERY::setProgram(const QString& path) {
  QMutexLocker lock(&programMutex);
  programPath() = path;
}

QString VKMModuleHealthModelBATTERY::program() {
  QMutexLocker lock(&programMutex);
  return programPath();
}

bool VKMModuleHealthModelBATTERY::isProfilerAvailable() {
  const QFileInfo tool(program());
  return VKMIsLaptop::isItM1() && tool.isFile() && tool.isExecutable();
}

void VKMModuleHealthModelBATTERY::updateProfilerHealthValue() { systemProfiler(QStringLiteral("SPPowerDataType")); }

void VKMModuleHealthModelBATTERY::systemProfiler(const QString& dataType) {
  const QString path = program();
  tv::dispatch::mainAsync(this, [this, path, dataType] {
    auto* process = new QProcess;
    process->setProgram(path);
    process->setArguments({QStringLiteral("-xml"), dataType});
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto output = std::make_shared<QByteArray>();
    auto tooLong = std::make_shared<bool>(false);
    // Read as it arrives, so a large report never fills the pipe and stalls the tool.
    connect(process, &QProcess::readyRead, this, [process, output, tooLong] {
      const QByteArray chunk = process->readAll();
      if (*tooLong) return;
      if (output->size() + chunk.size() > kMaxOutput) {
        *tooLong = true;
        output->clear();
        process->kill();
        return;
      }
      output->append(chunk);
    });
    connect(process, &QProcess::finished, this, [this, process, output, tooLong] {
      if (!*tooLong) output->append(process->readAll());
      handleOutput(*tooLong ? QByteArray() : *output);
      process->deleteLater();
    });
    // A tool that cannot start leaves the value as it was.
    connect(process, &QProcess::errorOccurred, this, [process](QProcess::ProcessError error) {
      if (error == QProcess::FailedToStart) process->deleteLater();
    });
    // A run still going when the next is due is stuck: it ends, so no run is
    // left behind and one at most is alive.
    if (running_) endRun(running_);
    running_ = process;
    launches_.fetch_add(1);
    process->start();
  });
}

void VKMModuleHealthModelBATTERY::handleOutput(const QByteArray& output) {
  const QVariant root = tv::plist::parse(output);
  if (root.typeId() != QMetaType::QVariantList) {
    setPhealthValue(-1);
    return;
  }
  const QVariantList list = root.toList();
  if (list.isEmpty()) return;
  const QVariant items = list.constFirst().toMap().value(QStringLiteral("_items"));
  if (items.typeId() != QMetaType::QVariantList || items.toList().isEmpty()) {
    setPhealthValue(-1);
    return;
  }
  setPhealthValue(health(items.toList().constFirst().toMap()));
}

float VKMModuleHealthModelBATTERY::health(const QVariantMap& item) {
  const QVariant info = item.value(QStringLiteral("sppower_battery_health_info"));
  if (info.typeId() != QMetaType::QVariantMap) return -1;
  const QVariant capacity = info.toMap().value(QStringLiteral("sppower_battery_health_maximum_capacity"));
  if (!capacity.isValid()) return -1;
  const QString number = extractNumberFromText(capacity.toString());
  if (number.isEmpty()) return -1;
  bool ok = false;
  const float value = number.toFloat(&ok);
  return ok ? value : -1;
}

QString VKMModuleHealthModelBATTERY::extractNumberFromText(const QString& text) {
  QString out;
  bool point = false;
  bool digit = false;
  for (const QChar c : text) {
    if (c >= u'0' && c <= u'9') {
      out.append(c);
      digit = true;
    } else if (c == u'.' && !point) {
      // "88.5%" is 88.5, not 885.
      out.append(c);
      point = true;
    }
  }
  return digit ? out : QString();
}
