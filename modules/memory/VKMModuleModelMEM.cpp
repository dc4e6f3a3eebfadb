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
  // Every process under a top-level one counts in its entry. The footprints
  // are kept, in the tree's order, for the lines of the entries shown.
  const YRProcessTree tree = YRProcessInfo::runningUserParentProcesses();
  struct Entry {
    qint64 total;
    int pid;
    size_t first;  // its members' footprints in `sizes`
  };
  std::vector<Entry> entries;
  entries.reserve(static_cast<size_t>(tree.size()));
  std::vector<quint64> sizes;
  for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
    Entry e{static_cast<qint64>(YRProcessInfo::processMemorySizeForPid(it.key())), it.key(), sizes.size()};
    for (int member : it.value()) {
      sizes.push_back(YRProcessInfo::processMemorySizeForPid(member));
      e.total += static_cast<qint64>(sizes.back());
    }
    entries.push_back(e);
  }
  const size_t n = std::min<size_t>(5, entries.size());
  std::partial_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(n), entries.end(),
                    [](const Entry& a, const Entry& b) { return a.total > b.total; });

  // Names are read only for the entries shown and the processes under them,
  // whose lines name the ones that carry the weight first.
  QVariantList list;
  list.reserve(static_cast<qsizetype>(n));
  std::vector<std::pair<quint64, int>> members;
  for (size_t i = 0; i < n; ++i) {
    const Entry& e = entries[i];
    QString name = YRProcessInfo::processNameForPid(e.pid);
    if (name.isEmpty()) name = QStringLiteral("-");
    const QList<int> under = tree.value(e.pid);
    members.clear();
    for (qsizetype k = 0; k < under.size(); ++k) members.emplace_back(sizes[e.first + static_cast<size_t>(k)], under[k]);
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QVariantList lines;
    for (const auto& [size, member] : members) {
      const QString memberName = YRProcessInfo::processNameForPid(member);
      if (!memberName.isEmpty()) lines.append(QStringLiteral("%1 - (%2)").arg(memberName, QString::number(member)));
    }
    list.append(QVariantMap{{mem::kEntryName, name},
                            {mem::kEntryPid, qint64(e.pid)},
                            {mem::kEntrySubprocesses, lines},
                            {mem::kEntryRealSize, YRProcessInfo::bytesToReadbleString(static_cast<double>(e.total))}});
  }
  return list;
}
