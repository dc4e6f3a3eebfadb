#pragma once
// The system logs a handful of plain lines; they go to standard error through Qt's
// message handler, so tests can capture them.
#include <QString>

namespace tv {
void log(const QString& line);

// The most characters of one piece of outside input a log line carries.
constexpr qsizetype kMaxLoggedInput = 200;
// Outside input (arguments, names, what a peer answered) as a line may carry
// it: cut to kMaxLoggedInput characters, saying how long it was, and control
// characters written as escapes, so it can neither flood the log nor start a
// line of its own.
QString forLog(const QString& input);
// The same, whole: control characters (line breaks among them) written as
// escapes ("\n", "\t", "\x1b"), every other character as it is. A name a
// window shows stays one line of it.
QString asOneLine(QStringView input);
// The system's words for an errno value.
QString errorText(int error);
}
