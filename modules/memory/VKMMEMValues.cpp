/*
 * Turns a memory sample and a display choice into an amount, a percentage and a label key.
 * percentFor divides what amountFor returns by total memory or total swap, except for pressure,
 * which is passed through as it stands. A figure missing from the sample reads as 0.
 */
#include "modules/memory/VKMMEMValues.h"

#include "modules/memory/VKMMEMKeys.h"

namespace mem {

namespace {
// A divisor of 0 gives 0; so does -1, the sample's "swap cannot be read",
// which would otherwise read as 100 % of swap in use.
float share(float amount, float divisor) { return divisor <= 0 ? 0.0f : amount * 100.0f / divisor; }
}  // namespace

float usedMemory(const QVariantMap& data) { return figure(data, kWired) + figure(data, kApp) + figure(data, kCompress); }

float amountFor(qint64 choice, const QVariantMap& data) {
  switch (choice) {
    case 0:
      return figure(data, kPressure);
    case 1:
    case 6:
      return usedMemory(data);
    case 2:
      // Whatever is not wired, app or compressed counts as available: 16 GB in total with 10 GB
      // used gives 6 GB.
      return figure(data, kTotal) - usedMemory(data);
    case 3:
    case 7:
      return figure(data, kSwapUsed);
    case 4:
      return figure(data, kFree);
    case 5:
      return figure(data, kFree) + figure(data, kInactive);
    default:
      return 0;
  }
}

// For choice 5, 2 GB free and 1 GB inactive of 8 GB give 37.5. Choices 3 and 7 are measured
// against swap instead of memory.
float percentFor(qint64 choice, const QVariantMap& data) {
  switch (choice) {
    case 0:
      return figure(data, kPressure);
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
      return share(amountFor(choice, data), figure(data, kTotal));
    case 3:
    case 7:
      return share(amountFor(choice, data), figure(data, kTotalSwap));
    default:
      return 0;
  }
}

QString labelKeyFor(qint64 choice) {
  switch (choice) {
    case 1:
    case 6:
      return QStringLiteral("Memory Used");
    case 2:
      return QStringLiteral("Memory Available");
    case 3:
    case 7:
      return QStringLiteral("Swap Used");
    case 4:
      return QStringLiteral("Free");
    case 5:
      return QStringLiteral("Free + Inactive");
    default:
      return QStringLiteral("Memory Pressure");
  }
}

}  // namespace mem
