#pragma once
// The system logs a handful of plain lines; they go to standard error through Qt's
// message handler, so tests can capture them.
#include <QString>

namespace tv {
void log(const QString& line);
}
