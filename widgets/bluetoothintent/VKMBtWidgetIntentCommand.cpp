/*
 * Implements the command line that lists the published devices and stores or removes a circle
 * widget instance's choice. Arguments are parsed completely before the store is used, and every
 * number is checked before anything is written, so a wrong command line changes nothing. After a
 * successful change the circle widget's timelines are reloaded so that it picks up the new choice.
 */
#include "widgets/bluetoothintent/VKMBtWidgetIntentCommand.h"

#include "common/modules/VKMConstants.h"
#include "platform/bundle/WidgetCenter.h"
#include "platform/widgetkit/WidgetInstances.h"
#include "widgets/bluetooth/intent/IntentHandler.h"

namespace btwidgetintent {
namespace {

const char* const kName = "VKM_BT2_Widget_Intent";

void usage(QTextStream& to) {
  to << "usage: " << kName << " list\n"
     << "       " << kName << " choose [--instance NAME] [N...]\n"
     << "       " << kName << " clear [--instance NAME]\n"
     << "\n"
     << "  list    the devices the Bluetooth widget last published, numbered\n"
     << "  choose  shows the devices numbered N, in that order, in the circle widget\n"
     << "          instance NAME (default); no number: an empty choice\n"
     << "  clear   removes the choice: the widget shows its default devices\n";
}

// Gives callers the exit code for a wrong command line, so they can return its result directly.
int refuse(QTextStream& err, const QString& why) {
  err << kName << ": " << why << "\n";
  usage(err);
  return 2;
}

// The options as the handler gives them (one call, one answer).
QList<BluetoothDevices> options() {
  IntentHandler handler;
  const SelectBluetoothDevicesIntent intent;
  // QObject and the handling interface are separate bases of IntentHandler, so reaching one from
  // the other takes a dynamic_cast. The result points into the local `handler` and must not
  // outlive it.
  auto* target = dynamic_cast<SelectBluetoothDevicesIntentHandling*>(handler.handlerForIntent(intent.value()));
  QList<BluetoothDevices> items;
  if (!target) return items;
  // The lambda writes to the local `items` by reference, which works because the handler calls the
  // completion before it returns.
  target->provideBtdeviceOptionsCollectionForSelectBluetoothDevices(
      intent, [&items](const std::optional<tv::ObjectCollection<BluetoothDevices>>& collection, const QString&) {
        if (collection) items = collection->allItems();
      });
  return items;
}

}  // namespace

int run(const QStringList& args, QTextStream& out, QTextStream& err, tv::WidgetCenter& center) {
  if (args.isEmpty()) return refuse(err, QStringLiteral("no command"));
  const QString verb = args.front();
  if (verb == QLatin1String("--help") || verb == QLatin1String("-h")) {
    usage(out);
    return 0;
  }
  if (verb == QLatin1String("list")) {
    if (args.size() > 1) return refuse(err, QStringLiteral("list takes no arguments"));
    const QList<BluetoothDevices> items = options();
    if (items.isEmpty()) out << "No devices available\n";
    for (qsizetype i = 0; i < items.size(); ++i)
      out << (i + 1) << "\t" << items[i].displayString.value_or(QString()) << "\t"
          << items[i].identifier.value_or(QStringLiteral("(no address)")) << "\n";
    return 0;
  }
  if (verb != QLatin1String("choose") && verb != QLatin1String("clear"))
    return refuse(err, QStringLiteral("unknown command %1").arg(verb));

  QString instance = tv::kDefaultWidgetInstance;
  QList<qsizetype> numbers;
  // Options and numbers may come in any order, and a repeated --instance replaces the earlier
  // name: "choose 3 --instance desk 1" gives the numbers 3 and 1 for "desk".
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--instance")) {
      if (i + 1 >= args.size() || !tv::isValidWidgetInstanceName(args[i + 1]))
        return refuse(err, QStringLiteral("--instance needs a name of letters, digits, '.', '-' or '_'"));
      // Steps over the name as well, so it is not parsed as a device number.
      instance = args[++i];
      continue;
    }
    bool ok = false;
    const qsizetype n = args[i].toLongLong(&ok);
    // clear takes no numbers, and text such as "2x" fails the conversion. A number like 0 or -1
    // passes here and is refused by the range check below.
    if (verb == QLatin1String("clear") || !ok) return refuse(err, QStringLiteral("unexpected argument %1").arg(args[i]));
    numbers.append(n);
  }

  const tv::WidgetInstanceStore store(vkm::kAppGroupId);
  if (verb == QLatin1String("clear")) {
    if (!store.remove(kCircleKind, instance)) {
      err << kName << ": cannot remove the choice of " << instance << "\n";
      return 1;
    }
    center.reloadTimelines(kCircleKind);
    out << "Instance " << instance << " shows its default devices\n";
    return 0;
  }

  // Numbers refer to the list as published now, which may have changed since an earlier `list`.
  const QList<BluetoothDevices> items = options();
  SelectBluetoothDevicesIntent intent;
  // Set to an empty list rather than left absent, so that choose without numbers stores a choice
  // of no devices instead of no choice.
  intent.btdevice = QList<BluetoothDevices>();
  for (qsizetype n : numbers) {
    // Numbers start at 1 as `list` prints them: with three devices 1 to 3 are valid, and 3 picks
    // items[2]. The same number given twice adds the device twice.
    if (n < 1 || n > items.size()) {
      err << kName << ": no device numbered " << n
          << (items.isEmpty() ? QStringLiteral(" (no devices available)")
                              : QStringLiteral(" (1 to %1; see list)").arg(items.size()))
          << "\n";
      return 2;
    }
    intent.btdevice->append(items[n - 1]);
  }
  QString error;
  if (!store.store(kCircleKind, instance, intent.value(), &error)) {
    err << kName << ": cannot store the choice: " << error << "\n";
    return 1;
  }
  // Comes after the store succeeded, since a reload before it could still show the old choice.
  center.reloadTimelines(kCircleKind);
  QStringList names;
  for (const BluetoothDevices& d : *intent.btdevice) names << d.displayString.value_or(QString());
  out << "Instance " << instance << " shows: " << (names.isEmpty() ? QStringLiteral("(none)") : names.join(", "))
      << "\n";
  return 0;
}

}  // namespace btwidgetintent
