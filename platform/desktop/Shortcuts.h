#pragma once
// Linux has no Shortcuts application. A user's shortcut is an executable of that
// name in the emulated home's Library/Shortcuts folder, started detached with the
// arguments "run" and the name, never through a shell.
#include <QString>

namespace tv::shortcuts {

QString folder();
// Whether `name` is a plain file name (no "/", not "." or "..", not empty).
bool isPlainName(const QString& name);
// Starts the shortcut on a global queue; its output is discarded. False when the
// name is refused; a launch failure is not reported.
bool run(const QString& name);
// The same, synchronously; false also when the program could not be started.
bool runNow(const QString& name);

}  // namespace tv::shortcuts
