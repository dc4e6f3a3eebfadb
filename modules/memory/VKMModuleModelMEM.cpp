#include "modules/memory/VKMModuleModelMEM.h"

#include "common/services/YRProcessInfo.h"
#include "common/services/YRSystemInfo.h"
#include "modules/memory/VKMMEMKeys.h"
#include "platform/bundle/ClassRegistry.h"

#include <QVariantList>
#include <algorithm>
#include <utility>
#include <vector>

TV_REGISTER_CLASS(VKMModuleModelMEM)

void VKMModuleModelMEM::updateModel() { setModelData(YRSystemInfo::memoryData()); }

void VKMModuleModelMEM::updateTopProcess() {
  if (isDataUpdating_.exchange(true)) return;
  // The list reaches the views by republishing the sample with it.
  QVariantMap data = modelData();
  data.insert(mem::kTopMemProcess, top5MemoryProcesses());
  setModelData(data);
  isDataUpdating_.store(false);
}

QVariantList VKMModuleModelMEM::top5MemoryProcesses() {
  const YRProcessTree tree = YRProcessInfo::runningUserParentProcesses();
  std::vector<std::pair<qint64, int>> totals;
  totals.reserve(static_cast<size_t>(tree.size()));
  for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
    auto total = static_cast<qint64>(YRProcessInfo::processMemorySizeForPid(it.key()));
    for (int child : it.value()) total += static_cast<qint64>(YRProcessInfo::processMemorySizeForPid(child));
    totals.emplace_back(total, it.key());
  }
  const size_t n = std::min<size_t>(5, totals.size());
  std::partial_sort(totals.begin(), totals.begin() + static_cast<std::ptrdiff_t>(n), totals.end(),
                    [](const auto& a, const auto& b) { return a.first > b.first; });

  // Names are read only for the entries shown and their children.
  QVariantList list;
  list.reserve(static_cast<qsizetype>(n));
  for (size_t i = 0; i < n; ++i) {
    const auto [total, pid] = totals[i];
    QString name = YRProcessInfo::processNameForPid(pid);
    if (name.isEmpty()) name = QStringLiteral("-");
    QVariantList lines;
    for (int child : tree.value(pid)) {
      const QString childName = YRProcessInfo::processNameForPid(child);
      if (!childName.isEmpty()) lines.append(QStringLiteral("%1 - (%2)").arg(childName, QString::number(child)));
    }
    list.append(QVariantMap{{mem::kEntryName, name},
                            {mem::kEntryPid, qint64(pid)},
                            {mem::kEntrySubprocesses, lines},
                            {mem::kEntryRealSize, YRProcessInfo::bytesToReadbleString(static_cast<double>(total))}});
  }
  return list;
}
