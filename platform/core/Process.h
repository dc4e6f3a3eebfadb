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

// How long the main thread may go without answering once a quit was asked
// for by a termination signal. Qt waits without a deadline for a bus daemon
// frozen while the connection to it is made, and with it the thread that
// asked (the main thread, often): such a quit cannot go on. One that is
// merely slow (a busy machine, a long teardown) is never cut.
inline constexpr int kQuitBoundMs = 4000;

// First thing in main, on the main thread: SIGTERM, SIGINT and SIGHUP are
// caught from now on (one that was ignored as the process started, SIGHUP
// under nohup or SIGINT for a shell's background job, stays ignored). The
// signal is noted (terminationRequested(), terminationSignal(),
// terminationDescriptor()) and kept for the handler onTerminationSignal
// gives, whenever that comes. From the first such signal on a watch follows
// the main thread: where it has neither turned its event loop (or waited in
// it) nor run for `boundMs`, one line goes to standard error and the
// process ends by that signal's own action, without the rest of its quit:
// what it wrote is what a kill at that moment leaves. `boundMs` other than
// kQuitBoundMs: tests. Later calls change nothing.
void catchTerminationSignals(int boundMs = kQuitBoundMs);
// Calls `handler` on the main thread, through the event loop, for each such
// signal, those that came before this call included; catches them first
// where catchTerminationSignals() was not called. The signals are not
// blocked, so child processes start with the usual dispositions. Needs a
// QCoreApplication; from then on the event loop answers the watch.
void onTerminationSignal(std::function<void(int signal)> handler);
// Whether such a signal came, from the moment it did (set by the signal
// itself, before the event loop hears it): work that grows with what it
// finds stops early, and leaves the rest to the next start.
bool terminationRequested();
// The first such signal that came; 0 before any did.
int terminationSignal();
// A descriptor that is readable from the moment such a signal came, for a
// wait (poll) that must end then; -1 where they are not caught. Never read
// from it.
int terminationDescriptor();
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
