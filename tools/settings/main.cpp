// tvsettings: reads, writes and watches module settings in the group suite, so
// two processes can be seen talking through the group notifications.
//
//   tvsettings get <module id> [key]
//   tvsettings set <module id> <key> <value> [--string]
//   tvsettings watch [module id]
#include "common/modules/VKMModuleBundles.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMUserDefaults.h"
#include "common/services/YRGroupNotificationCenter.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/WriteFailure.h"
#include "pluginsloader/VKMPluginsLoader.h"
#include "widgetcommon/VKMWidgetCommon.h"
#include "widgetcommon/YRGroupWidgetCenter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextStream>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

QTextStream& out() {
  static QTextStream s(stdout);
  return s;
}

// A string as a JSON string: quotes, backslashes and control characters
// escaped, so a script reads back exactly what is stored.
QString quoted(const QString& text) {
  const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// A real as text that reads back as the same real: always with its point or
// exponent (so 3.0 is no 3), zero with its sign; "inf", "-inf" and "nan"
// for the reals that have no digits.
QString realText(double d) {
  if (std::isnan(d)) return QStringLiteral("nan");
  if (std::isinf(d)) return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
  QString text = QString::number(d, 'g', QLocale::FloatingPointShortest);
  if (!text.contains(u'.') && !text.contains(u'e')) text += QLatin1String(".0");
  if (std::signbit(d) && !text.startsWith(u'-')) text.prepend(u'-');
  return text;
}

// A value as one line a script can read back: strings quoted, integers as
// they are held, a real with its point or exponent, a date as its ISO text,
// data as <hex>. Arrays and dictionaries are JSON a JSON reader takes: a
// date inside them is the JSON string of its ISO text, data that of its
// base64, and a real JSON has no number for that of its text ("inf").
QString describe(const QVariant& v, bool inContainer = false) {
  switch (tv::plist::kindOf(v)) {
    case tv::plist::Kind::Invalid:
      return inContainer ? QStringLiteral("null") : QStringLiteral("(none)");
    case tv::plist::Kind::Bool:
      return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case tv::plist::Kind::String:
      return quoted(v.toString());
    case tv::plist::Kind::Data:
      if (inContainer) return quoted(QString::fromLatin1(v.toByteArray().toBase64()));
      return QStringLiteral("<%1>").arg(QString::fromLatin1(v.toByteArray().toHex()));
    case tv::plist::Kind::Date: {
      const QString text = v.toDateTime().toString(Qt::ISODate);
      return inContainer ? quoted(text) : text;
    }
    case tv::plist::Kind::Array: {
      QStringList items;
      for (const QVariant& item : v.toList()) items << describe(item, true);
      return QLatin1Char('[') + items.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    case tv::plist::Kind::Dictionary: {
      QStringList items;
      const QVariantMap map = v.toMap();
      for (auto it = map.cbegin(); it != map.cend(); ++it)
        items << quoted(it.key()) + QLatin1String(": ") + describe(it.value(), true);
      return QLatin1Char('{') + items.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    case tv::plist::Kind::Number: {
      if (!tv::plist::isReal(v)) return v.toString();
      const double d = v.toDouble();
      return inContainer && !std::isfinite(d) ? quoted(realText(d)) : realText(d);
    }
  }
  return {};
}

// What `set` stores for a typed value: true and false; an integer of
// -2^63 to 2^64-1 exactly; a decimal number with a point or an exponent,
// wholly (no white space, no inf or nan), a real; anything else (or with
// --string) a string. A number neither an integer nor a real can hold is
// refused (nullopt, with why): stored, it would be another number.
std::optional<QVariant> parseValue(const QString& text, bool forceString, QString* refusal) {
  if (forceString) return QVariant(text);
  if (text == QLatin1String("true")) return QVariant(true);
  if (text == QLatin1String("false")) return QVariant(false);
  static const QRegularExpression integer(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
  if (integer.match(text).hasMatch()) {
    bool ok = false;
    if (const qint64 i = text.toLongLong(&ok); ok) return QVariant(i);
    if (!text.startsWith(u'-'))
      if (const quint64 u = text.toULongLong(&ok); ok) return QVariant(u);
    *refusal = QStringLiteral(
        "an integer past 64 bits, which settings cannot hold; nothing was written\n"
        "(integers go from -9223372036854775808 to 18446744073709551615; add --string to store the text)");
    return std::nullopt;
  }
  static const QRegularExpression real(
      QRegularExpression::anchoredPattern(QStringLiteral("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?")));
  if (real.match(text).hasMatch()) {
    bool ok = false;
    // Not ok past a real's range, both ways: too large, or so small it is 0.
    if (const double d = text.toDouble(&ok); ok) return QVariant(d);
    *refusal = QStringLiteral(
        "a number past the range of a real, which settings cannot hold; nothing was written\n"
        "(add --string to store the text)");
    return std::nullopt;
  }
  return QVariant(text);
}

// Whether two values are stored alike: equal, and of one kind (a real
// written over an equal integer is a change).
bool sameStored(const QVariant& a, const QVariant& b) { return tv::plist::toXml(a) == tv::plist::toXml(b); }

void log(const QString& line) {
  out() << QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) << ' ' << line << Qt::endl;
}

// Module dictionaries of the suite: keys that look like module ids.
QVariantMap moduleSettings(const QString& only) {
  QVariantMap result;
  const QVariantMap all = VKMUserDefaults::appUserDefaults().dictionaryRepresentation();
  for (auto it = all.cbegin(); it != all.cend(); ++it) {
    if (!only.isEmpty() && it.key() != only) continue;
    if (it.value().typeId() == QMetaType::QVariantMap && it.key().startsWith(QLatin1String("com.brantholm.vkm")))
      result.insert(it.key(), it.value());
  }
  return result;
}

// The ids of the modules installed: the application's (beside the libraries
// this tool runs with) and those installed apart from it, as the
// application finds them.
QStringList installedModules() {
  return VKMModuleBundles::identifiersIn(QStringList{VKMPluginsLoader::builtInPlugInsPath()} +
                                         VKMModuleBundles::externalFolders(VKMModuleBundles::hostApplicationSupport()));
}

// Whether `id` names a module installed; says which ids do when it does not.
bool isInstalledModule(const QString& id) {
  const QStringList installed = installedModules();
  if (installed.contains(id)) return true;
  const QString shown = tv::forLog(id);
  if (installed.isEmpty())
    fprintf(stderr, "tvsettings: no module \"%s\" is installed, nor any other.\n", qPrintable(shown));
  else
    fprintf(stderr, "tvsettings: no module \"%s\" is installed. The module ids are:\n  %s\n", qPrintable(shown),
            qPrintable(installed.join(QLatin1String("\n  "))));
  return false;
}

// Keeps the settings layer's log lines out of the tool's output while it
// lives: the tool says what went wrong in its own words.
class QuietSettingsLayer {
 public:
  QuietSettingsLayer()
      : previous_(qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {})) {}
  ~QuietSettingsLayer() { qInstallMessageHandler(previous_); }
  QuietSettingsLayer(const QuietSettingsLayer&) = delete;
  QuietSettingsLayer& operator=(const QuietSettingsLayer&) = delete;

 private:
  QtMessageHandler previous_;
};

// Why the suite cannot be used now, and what to do about it; empty when it
// can.
QString suiteProblem(QString* advice) {
  tv::UserDefaults suite = VKMUserDefaults::appUserDefaults();
  QString why;
  const tv::UserDefaults::FileStatus status = [&] {
    const QuietSettingsLayer quiet;
    return suite.fileStatus(&why);
  }();
  // A write killed as it kept an unreadable file aside never said where it
  // went; this read found it (its sweep).
  QString keptWhy;
  if (const QString kept = suite.lastKeptFile(&keptWhy); !kept.isEmpty())
    fprintf(stderr, "tvsettings: the settings file that could not be read is kept as %s. %s\n", qPrintable(kept),
            qPrintable(keptWhy));
  if (status == tv::UserDefaults::FileStatus::Ok) return {};
  *advice = status == tv::UserDefaults::FileStatus::Malformed
                ? QStringLiteral("Mend it in a text editor at or just before the line and column it says, or move "
                                 "it away to start from no settings.")
                : QStringLiteral("Let your user read and write it, then try again.");
  return QStringLiteral("the settings file %1 cannot be read: %2").arg(suite.filePath(), why);
}

// Why a write of the suite at `path` failed, in plain words (the path said
// once, before it), that nothing was written, and what helps.
QString whyNotWritten(int code, const QString& error, const QString& path) {
  const tv::WriteFailure failure = tv::judgeWriteFailure(code, error, path);
  if (failure.kind == tv::WriteFailure::Kind::Other) return QStringLiteral("%1. Nothing was written.").arg(failure.detail);
  return QStringLiteral("%1. Nothing was written. %2, then try again.").arg(failure.reason(), failure.remedy());
}

int usage() {
  fprintf(stderr,
          "usage: tvsettings get <module id> [key]\n"
          "       tvsettings set <module id> <key> <value> [--string]\n"
          "       tvsettings watch [module id]\n");
  return 2;
}

class Watcher : public QObject {
  Q_OBJECT
 public:
  explicit Watcher(QString module) : module_(std::move(module)), last_(moduleSettings(module_)) {}
  Q_INVOKABLE void settingsDidChange() {
    const QVariantMap now = moduleSettings(module_);
    QSet<QString> ids(now.keyBegin(), now.keyEnd());
    for (auto it = last_.cbegin(); it != last_.cend(); ++it) ids.insert(it.key());
    for (const QString& id : ids) {
      const QVariantMap before = last_.value(id).toMap(), after = now.value(id).toMap();
      QSet<QString> keys(after.keyBegin(), after.keyEnd());
      for (auto k = before.cbegin(); k != before.cend(); ++k) keys.insert(k.key());
      for (const QString& key : keys)
        if (!sameStored(before.value(key), after.value(key)))
          log(QStringLiteral("%1 %2 = %3").arg(id, quoted(key), describe(after.value(key))));
    }
    last_ = now;
  }

 private:
  QString module_;
  QVariantMap last_;
};

// The arguments as typed: Qt's own decoding drops a leading U+FEFF, and a key
// that begins with one would name another key.
QStringList argumentsOf(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) {
    QStringDecoder decode(QStringConverter::System, QStringConverter::Flag::ConvertInitialBom);
    args << QString(decode(QByteArrayView(argv[i])));
  }
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // What Qt's options leave.
  const QStringList args = argumentsOf(argc, argv);
  if (args.isEmpty()) return usage();
  const QString command = args[0];
  auto* store = VKMPreferencesForModules::standardUserDefaults();

  if (command == QLatin1String("get") && (args.size() == 2 || args.size() == 3)) {
    // An unreadable suite is not an empty one: say so instead of printing nothing.
    QString advice;
    if (const QString problem = suiteProblem(&advice); !problem.isEmpty()) {
      fprintf(stderr, "tvsettings: %s.\nIt is left as it is. %s\n", qPrintable(problem), qPrintable(advice));
      return 1;
    }
    // An id of no module would print nothing, as a module without settings
    // does: a typo must not pass for an empty module.
    if (!isInstalledModule(args[1])) return 1;
    if (args.size() == 3) {
      out() << describe(store->objectForKey(args[2], args[1])) << Qt::endl;
    } else {
      const QVariantMap dict = moduleSettings(args[1]).value(args[1]).toMap();
      for (auto it = dict.cbegin(); it != dict.cend(); ++it)
        out() << quoted(it.key()) << " = " << describe(it.value()) << Qt::endl;
    }
    return 0;
  }

  if (command == QLatin1String("set") &&
      (args.size() == 4 || (args.size() == 5 && args[4] == QLatin1String("--string")))) {
    QString refusal;
    const std::optional<QVariant> value = parseValue(args[3], args.size() == 5, &refusal);
    if (!value) {
      fprintf(stderr, "tvsettings: %s is %s\n", qPrintable(tv::forLog(args[3])), qPrintable(refusal));
      return 1;
    }
    // Writing over a suite that cannot be read would leave only this key:
    // the other settings are in the file that could not be read.
    QString advice;
    if (const QString problem = suiteProblem(&advice); !problem.isEmpty()) {
      fprintf(stderr, "tvsettings: cannot set %s: %s.\nNothing was written, and the file is left as it is. %s\n",
              qPrintable(tv::forLog(args[2])), qPrintable(problem), qPrintable(advice));
      return 1;
    }
    // Stored under an id of no module, it would be read by nothing.
    if (!isInstalledModule(args[1])) return 1;
    // Stay for the widget-reload request the store schedules after a change,
    // and pass it on to the widgets as the application does.
    tv::WidgetCenter::setShared(&YRGroupWidgetCenter::shared());
    static VKMWidgetCommon reloader;
    tv::NotificationCenter::defaultCenter().addObserver(
        nullptr, vkm::kWidgetCenterToReload, [](const tv::Notification& n) {
          // No kind asks every widget to reload.
          const QString kind = n.object.toString();
          log(kind.isEmpty() ? QStringLiteral("widget reload requested (every widget)")
                             : QStringLiteral("widget reload requested (kind %1)").arg(quoted(kind)));
          // After the reload object's own main-queue step, which posts it.
          tv::dispatch::mainAsync([] { QCoreApplication::exit(0); });
        });
    // The store says whether this write scheduled a reload (it judges by
    // what the write replaced): reads of the tool's own around the write
    // may see another writer's value and wait for a reload none scheduled.
    // One line, once the store knows whether the value changed.
    const QString setting = QStringLiteral("%1 %2").arg(args[1], quoted(args[2]));
    const QString valueText = describe(*value);
    const bool written = [&] {
      const QuietSettingsLayer quiet;
      return store->setObject(*value, args[2], args[1], [setting, valueText](bool reloadScheduled) {
        if (reloadScheduled) {
          log(QStringLiteral("%1 set to %2").arg(setting, valueText));
          return;
        }
        log(QStringLiteral("%1 is %2 already: value unchanged, no reload requested").arg(setting, valueText));
        QCoreApplication::exit(0);
      });
    }();
    if (!written) {
      const tv::UserDefaults suite = VKMUserDefaults::appUserDefaults();
      if (QString holder; suite.lastWriteFoundLockBusy(&holder)) {
        fprintf(stderr,
                "tvsettings: cannot set %s: another process%s holds the lock of the settings file, %s.lock, and did "
                "not let go of it within %d seconds.\nNothing was written. Try again once it is done (a process "
                "stopped with Ctrl-Z holds it until it goes on or ends).\n",
                qPrintable(tv::forLog(args[2])), holder.isEmpty() ? "" : qPrintable(QStringLiteral(" (%1)").arg(holder)),
                qPrintable(suite.filePath()), suite.lockPatience() / 1000);
        return 1;
      }
      fprintf(stderr, "tvsettings: cannot write %s: %s\n", qPrintable(suite.filePath()),
              qPrintable(whyNotWritten(suite.lastWriteErrorCode(), suite.lastWriteError(), suite.filePath())));
      return 1;
    }
    // Never stays much past the reload's time, whatever keeps it from coming.
    constexpr int kPatienceSeconds = int(VKMPreferencesForModules::kReloadDelaySeconds) + 5;
    QTimer::singleShot(kPatienceSeconds * 1000, &app, [] {
      log(QStringLiteral("no widget reload came within %1 seconds; leaving without it").arg(kPatienceSeconds));
      QCoreApplication::exit(0);
    });
    return app.exec();
  }

  if (command == QLatin1String("watch") && args.size() <= 2) {
    Watcher watcher(args.value(1));
    YRGroupNotificationCenter* center = YRGroupNotificationCenter::defaultCenter();
    if (!center->isValid()) {
      fprintf(stderr, "tvsettings: the group container cannot be used: %s\n",
              qPrintable(center->notificationsFolderURL()));
      return 1;
    }
    center->addObserver(&watcher, "settingsDidChange", vkm::kWidgetSettingsDidChange);
    log(QStringLiteral("watching %1").arg(args.value(1, QStringLiteral("all modules"))));
    return app.exec();
  }
  return usage();
}

#include "main.moc"
