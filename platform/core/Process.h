#pragma once
// What kind of process this is and which bundle is its main bundle. Set once by
// each executable's main() before anything else runs.
#include <QString>
#include <QStringList>
#include <functional>

class QProcess;

namespace tv::process {

enum class Kind { Application, Extension };

Kind kind();
void setKind(Kind kind);

// The main bundle's identifier (the sandbox container's name).
QString mainBundleIdentifier();
void setMainBundleIdentifier(const QString& identifier);

// The NSExtension point identifier of the main bundle, empty in applications:
// the one main() set, else NSExtension / NSExtensionPointIdentifier of the main
// bundle's Info.plist (read once), so an extension cannot forget it.
QString extensionPointIdentifier();
// Empty restores the Info.plist's answer.
void setExtensionPointIdentifier(const QString& identifier);
// True inside a widget extension (the WidgetKit extension point).
bool isWidgetExtension();
// NSExtension / NSExtensionPointIdentifier of that Info.plist; empty when the
// file, the dictionary or the string is missing.
QString extensionPointIdentifierInInfoPlist(const QString& infoPlistPath);

// Raises the soft limit of open descriptors to the hard limit, so that many
// clients of a local socket cannot run a long-lived process out of them.
void raiseDescriptorLimit();

// How long a quit asked for by a termination signal may take. Qt waits
// without a deadline for a bus daemon frozen while the connection to it is
// made, and with it the thread that asked (the main thread, often), so a
// quit cannot count on that thread.
inline constexpr int kQuitBoundMs = 4000;

// Calls `handler` on the main thread, through the event loop, when SIGTERM,
// SIGINT or SIGHUP arrives; the signals are not blocked, so child processes
// start with the usual dispositions. Needs a QCoreApplication. A process
// still running `kQuitBoundMs` after the first such signal writes one line
// to its standard error and ends by that signal's own action, without the
// rest of its quit: what it wrote is what a kill at that moment leaves.
void onTerminationSignal(std::function<void(int signal)> handler);
// Whether such a signal came, from the moment it did (set by the signal
// itself, before the event loop hears it): work that grows with what it
// finds stops early, and leaves the rest to the next start.
bool terminationRequested();
// Sets or clears it as a signal would (tests).
void setTerminationRequested(bool requested);

// Starts `program` with `arguments` detached in `workingDirectory` (none: this
// process's), never through a shell. Its standard input, output and error are
// /dev/null: a started program must not hold this process's pipes (a caller
// capturing this process's output would wait until it quits) nor write into
// them. False when it could not be started.
bool startDetached(const QString& program, const QStringList& arguments, const QString& workingDirectory = {});

// Starts `program` with `arguments` after `delaySeconds`, detached in a session
// of its own, so it outlives this process. No shell is involved: the program
// and its arguments are passed as they are. The working folder is "/". False
// when the program is not an executable file or no process could be made.
bool startDetachedAfter(double delaySeconds, const QString& program, const QStringList& arguments);

// Makes `process` run the program open as `descriptor` (/proc/self/fd/N), so
// what runs is the file opened, whatever its path names by then. The child
// keeps the descriptor through its exec, where a script's interpreter reads
// it; keep it open here until start() has returned.
void runOpenProgram(QProcess& process, int descriptor);

}  // namespace tv::process
