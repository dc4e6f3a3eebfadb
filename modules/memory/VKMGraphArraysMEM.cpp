/*
 * Sizes the six series together once the nib has loaded, and maps a display choice to the series
 * that is drawn for it.
 */
#include "modules/memory/VKMGraphArraysMEM.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMGraphArraysMEM)

VKMGraphArraysMEM::VKMGraphArraysMEM(QObject* parent) : QObject(parent) {}

void VKMGraphArraysMEM::awakeFromNib() { initArraysWithMaxSize(kCapacity); }

void VKMGraphArraysMEM::initArraysWithMaxSize(qint64 n) {
  for (VKMGraphArrays& s : series_) s.initArraysWithMaxSize(n);
}

// The result stays within 0 to 5, so callers index series_ without a check: 7 gives 3, while 8 and
// -1 give 0.
int VKMGraphArraysMEM::seriesIndexFor(qint64 choice) {
  if (choice == 6) return 1;
  if (choice == 7) return 3;
  return choice >= 1 && choice <= 5 ? static_cast<int>(choice) : 0;
}
