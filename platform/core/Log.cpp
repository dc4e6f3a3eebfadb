#include "platform/core/Log.h"

#include <QDebug>

namespace tv {
void log(const QString& line) { qInfo().noquote() << line; }
}  // namespace tv
