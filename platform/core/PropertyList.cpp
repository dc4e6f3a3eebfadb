#include "platform/core/PropertyList.h"

#include <plist/plist.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>
#include <cmath>
#include <memory>

namespace tv::plist {
namespace {

// Seconds between 1970-01-01 and the property-list epoch 2001-01-01.
constexpr qint64 kEpoch2001 = 978307200;

struct NodeDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

QVariant fromNode(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return QVariant(b != 0);
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      return QVariant(static_cast<qint64>(v));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return QVariant(d);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      char* s = nullptr;
      if (plist_get_node_type(node) == PLIST_STRING)
        plist_get_string_val(node, &s);
      else
        plist_get_key_val(node, &s);
      QString out = QString::fromUtf8(s ? s : "");
      free(s);
      return out;
    }
    case PLIST_DATA: {
      uint64_t len = 0;
      const char* p = plist_get_data_ptr(node, &len);
      return QByteArray(p, static_cast<qsizetype>(len));
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      qint64 ms = (kEpoch2001 + sec) * 1000 + usec / 1000;
      return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    case PLIST_ARRAY: {
      QVariantList list;
      uint32_t n = plist_array_get_size(node);
      list.reserve(n);
      for (uint32_t i = 0; i < n; ++i) list.append(fromNode(plist_array_get_item(node, i)));
      return list;
    }
    case PLIST_DICT: {
      QVariantMap map;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      for (;;) {
        char* key = nullptr;
        plist_t child = nullptr;
        plist_dict_next_item(node, it, &key, &child);
        if (!key) break;
        map.insert(QString::fromUtf8(key), fromNode(child));
        free(key);
      }
      free(it);
      return map;
    }
    default:
      return {};
  }
}

plist_t toNode(const QVariant& v, bool* ok) {
  switch (kindOf(v)) {
    case Kind::Bool:
      return plist_new_bool(v.toBool());
    case Kind::Number:
      if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return plist_new_real(v.toDouble());
      return plist_new_uint(static_cast<uint64_t>(v.toLongLong()));
    case Kind::String:
      return plist_new_string(v.toString().toUtf8().constData());
    case Kind::Data: {
      QByteArray b = v.toByteArray();
      return plist_new_data(b.constData(), static_cast<uint64_t>(b.size()));
    }
    case Kind::Date: {
      qint64 ms = v.toDateTime().toMSecsSinceEpoch() - kEpoch2001 * 1000;
      qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
      return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>((ms - sec * 1000) * 1000));
    }
    case Kind::Array: {
      plist_t arr = plist_new_array();
      for (const QVariant& item : v.toList()) plist_array_append_item(arr, toNode(item, ok));
      return arr;
    }
    case Kind::Dictionary: {
      plist_t dict = plist_new_dict();
      const QVariantMap map = v.toMap();
      for (auto it = map.cbegin(); it != map.cend(); ++it)
        plist_dict_set_item(dict, it.key().toUtf8().constData(), toNode(it.value(), ok));
      return dict;
    }
    case Kind::Invalid:
      break;
  }
  if (ok) *ok = false;
  return plist_new_string("");
}

}  // namespace

Kind kindOf(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Bool:
      return Kind::Bool;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
      return Kind::Number;
    case QMetaType::QString:
      return Kind::String;
    case QMetaType::QByteArray:
      return Kind::Data;
    case QMetaType::QDateTime:
      return Kind::Date;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
      return Kind::Array;
    case QMetaType::QVariantMap:
      return Kind::Dictionary;
    default:
      return Kind::Invalid;
  }
}

bool isPropertyList(const QVariant& v) {
  switch (kindOf(v)) {
    case Kind::Invalid:
      return false;
    case Kind::Array:
      for (const QVariant& item : v.toList())
        if (!isPropertyList(item)) return false;
      return true;
    case Kind::Dictionary: {
      const QVariantMap map = v.toMap();
      for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (!isPropertyList(it.value())) return false;
      return true;
    }
    default:
      return true;
  }
}

bool equal(const QVariant& a, const QVariant& b) {
  const Kind ka = kindOf(a);
  if (ka != kindOf(b)) return false;
  switch (ka) {
    case Kind::Invalid:
      return !a.isValid() && !b.isValid();
    case Kind::Bool:
      return a.toBool() == b.toBool();
    case Kind::Number: {
      const bool fa = a.typeId() == QMetaType::Double || a.typeId() == QMetaType::Float;
      const bool fb = b.typeId() == QMetaType::Double || b.typeId() == QMetaType::Float;
      if (!fa && !fb) return a.toLongLong() == b.toLongLong();
      return a.toDouble() == b.toDouble();
    }
    case Kind::String:
      return a.toString() == b.toString();
    case Kind::Data:
      return a.toByteArray() == b.toByteArray();
    case Kind::Date:
      return a.toDateTime() == b.toDateTime();
    case Kind::Array: {
      const QVariantList la = a.toList(), lb = b.toList();
      if (la.size() != lb.size()) return false;
      for (qsizetype i = 0; i < la.size(); ++i)
        if (!equal(la[i], lb[i])) return false;
      return true;
    }
    case Kind::Dictionary: {
      const QVariantMap ma = a.toMap(), mb = b.toMap();
      if (ma.size() != mb.size()) return false;
      for (auto it = ma.cbegin(); it != ma.cend(); ++it) {
        auto jt = mb.constFind(it.key());
        if (jt == mb.cend() || !equal(it.value(), jt.value())) return false;
      }
      return true;
    }
  }
  return false;
}

QVariant parse(const QByteArray& bytes, QString* error) {
  plist_t root = nullptr;
  if (bytes.isEmpty()) {
    if (error) *error = QStringLiteral("empty file");
    return {};
  }
  if (plist_is_binary(bytes.constData(), static_cast<uint32_t>(bytes.size())))
    plist_from_bin(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
  else
    plist_from_xml(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
  if (!root) {
    if (error) *error = QStringLiteral("not a valid property list");
    return {};
  }
  Node holder(root);
  return fromNode(root);
}

QByteArray toXml(const QVariant& value, bool* ok) {
  bool good = true;
  Node node(toNode(value, &good));
  if (ok) *ok = good;
  char* xml = nullptr;
  uint32_t len = 0;
  plist_to_xml(node.get(), &xml, &len);
  QByteArray out(xml, static_cast<qsizetype>(len));
  plist_to_xml_free(xml);
  return out;
}

ReadResult readFile(const QString& path) {
  ReadResult r;
  QFile f(path);
  if (!f.exists()) return r;
  if (!f.open(QIODevice::ReadOnly)) {
    r.status = ReadStatus::Unreadable;
    r.error = f.errorString();
    return r;
  }
  r.value = parse(f.readAll(), &r.error);
  r.status = r.value.isValid() ? ReadStatus::Ok : ReadStatus::Malformed;
  return r;
}

bool writeFile(const QString& path, const QVariant& value, QString* error) {
  bool ok = true;
  const QByteArray xml = toXml(value, &ok);
  if (!ok) {
    if (error) *error = QStringLiteral("value is not a property list");
    return false;
  }
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size() || !f.commit()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

}  // namespace tv::plist
