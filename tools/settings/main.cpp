// tvsettings: reads, writes and watches module settings in the group suite, so
// two processes can be seen talking through the group notifications.
//
//   tvsettings get <module id> [key]
//   tvsettings set <module id> <key> <value> [--string]
//   tvsettings watch [module id]
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMUserDefaults.h"
#include "common/services/YRGroupNotificationCenter.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "widgetcommon/VKMWidgetCommon.h"
#include "widgetcommon/YRGroupWidgetCenter.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QTextStream>
#include <cstdio>

namespace {

QTextStream& out() {
  static QTextStream s(stdout);
  return s;
}

QString describe(const QVariant& v) {
  switch (tv::plist::kindOf(v)) {
    case tv::plist::Kind::Invalid:
      return QStringLiteral("(none)");
    case tv::plist::Kind::Bool:
      return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case tv::plist::Kind::String:
      return QLatin1Char('"') + v.toString() + QLatin1Char('"');
    case tv::plist::Kind::Data:
      return QStringLiteral("<%1>").arg(QString::fromLatin1(v.toByteArray().toHex()));
    case tv::plist::Kind::Date:
      return v.toDateTime().toString(Qt::ISODate);
    case tv::plist::Kind::Array:
    case tv::plist::Kind::Dictionary:
      return QString::fromUtf8(QJsonDocument::fromVariant(v).toJson(QJsonDocument::Compact));
    case tv::plist::Kind::Number:
      return v.toString();
  }
  return {};
}

QVariant parseValue(const QString& text, bool forceString) {
  if (forceString) return text;
  if (text == QLatin1String("true")) return true;
  if (text == QLatin1String("false")) return false;
  bool ok = false;
  const qint64 i = text.toLongLong(&ok);
  if (ok) return i;
  const double d = text.toDouble(&ok);
  if (ok) return d;
  return text;
}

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
        if (!tv::plist::equal(before.value(key), after.value(key)))
          log(QStringLiteral("%1 %2 = %3").arg(id, key, describe(after.value(key))));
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
    tv::UserDefaults suite = VKMUserDefaults::appUserDefaults();
    if (!suite.synchronize()) {
      QFile file(suite.filePath());
      const QString why = file.open(QIODevice::ReadOnly) ? QStringLiteral("it is not a valid settings file")
                                                         : file.errorString();
      fprintf(stderr, "tvsettings: cannot read %s: %s\n", qPrintable(suite.filePath()), qPrintable(why));
      return 1;
    }
    if (args.size() == 3) {
      out() << describe(store->objectForKey(args[2], args[1])) << Qt::endl;
    } else {
      const QVariantMap dict = moduleSettings(args[1]).value(args[1]).toMap();
      for (auto it = dict.cbegin(); it != dict.cend(); ++it)
        out() << it.key() << " = " << describe(it.value()) << Qt::endl;
    }
    return 0;
  }

  if (command == QLatin1String("set") &&
      (args.size() == 4 || (args.size() == 5 && args[4] == QLatin1String("--string")))) {
    const QVariant value = parseValue(args[3], args.size() == 5);
    // Stay until the widget-reload request the store schedules 5 seconds after a
    // change, and pass it on to the widgets as the application does.
    tv::WidgetCenter::setShared(&YRGroupWidgetCenter::shared());
    static VKMWidgetCommon reloader;
    tv::NotificationCenter::defaultCenter().addObserver(
        nullptr, vkm::kWidgetCenterToReload, [](const tv::Notification& n) {
          log(QStringLiteral("widget reload requested (kind \"%1\")").arg(n.object.toString()));
          // After the reload object's own main-queue step, which posts it.
          tv::dispatch::mainAsync([] { QCoreApplication::exit(0); });
        });
    const QVariant before = store->objectForKey(args[2], args[1]);
    if (!store->setObject(value, args[2], args[1])) {
      fprintf(stderr, "tvsettings: cannot write %s: the settings file cannot be read or written\n",
              qPrintable(VKMUserDefaults::appUserDefaults().filePath()));
      return 1;
    }
    log(QStringLiteral("%1 %2 set to %3").arg(args[1], args[2], describe(value)));
    // The store announces and reloads only real changes; an unchanged value ends here.
    if (VKMPreferencesForModules::isBefore(before, store->objectForKey(args[2], args[1]))) {
      log(QStringLiteral("value unchanged, no reload requested"));
      return 0;
    }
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
