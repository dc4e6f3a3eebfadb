#pragma once
// The display session a process runs in. Before QApplication exists: the Qt
// platform to start on, or the one line that says what is missing (Qt aborts
// inside QApplication where none of the platforms it would try can start).
// Once it runs: what the session lets the application see.
//
// In a Wayland session no window may place itself, yet panels must hang under
// their tray items: where the session runs Xwayland and nobody chose a
// platform, the application's windows run on X11 through it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tv::session {

// What a start finds.
struct Displays {
  QByteArray chosen;     // QT_QPA_PLATFORM as set (empty: Qt's own choice)
  // Where `chosen` comes from, as the lines about it name it.
  QString chosenBy = QStringLiteral("QT_QPA_PLATFORM");
  bool wayland = false;  // a Wayland session (WAYLAND_DISPLAY, or its session type)
  bool x11 = false;      // an X display (DISPLAY; Xwayland in a Wayland session)
  // Whether Qt has a platform plugin of that key (lower case), asked only
  // where the choice needs it; unset: every one.
  std::function<bool(const QByteArray& key)> hasPlugin;
  // Why no X server answers at DISPLAY, and why no Wayland compositor at
  // the session's socket; empty where one does (unset: taken to answer).
  // Each is asked at most once, and only where the choice needs it.
  std::function<QString()> whyNoX;
  std::function<QString()> whyNoWayland;
  // Why Qt cannot start on a platform no server of the session decides
  // (eglfs, linuxfb, offscreen with a configuration file...), given as its
  // entry (the name in lower case, with its arguments); empty where it can
  // (unset: every one can). Asked at most once an entry, and only where the
  // choice gets to it.
  std::function<QString(const QByteArray& entry)> whyNoStart;
};

// The decision.
struct Start {
  QByteArray platform;  // the platform to start Qt on; empty: as chosen, or Qt's own choice
  QString note;         // a line to print before going on
  QString missing;      // not empty: nothing Qt would try can start; the line to print
};

// `placesWindows`: the process opens windows that must be placed (the host's
// panels): it runs through Xwayland where the session has it. Without a
// display server at all a start runs offscreen. Only a platform that can
// start is taken: Qt aborts where none of those it tries can, and waits
// without end on a server that takes the connection and never answers.
// A platform chosen by the user stands where any of it can start (the first
// that can is given to Qt); where none can, the other one runs, with a note,
// where it can. Each name chosen is judged first: one of no plugin
// installed (a typo), or whose plugin cannot start here, is said in the
// note, never handed to Qt (it aborts).
Start choose(const Displays& displays, bool placesWindows);
// The environment and the installed plugins of this process, its servers
// asked with kProbeBoundMs.
Displays current();

// How long a start waits for a display server to answer its probe: an
// Xwayland started on demand by its first client answers well within it.
// A termination signal (where caught) ends the wait at once.
constexpr int kProbeBoundMs = 10'000;
// Why no X server answers at `display` (as DISPLAY names it) within
// `boundMs`: empty where one does. A server that does not answer by then is
// left to answer a thread of its own, which goes when it does. The
// connection of one that answers is held until the process has a
// QCoreApplication (Qt's own connection is made by then): a server that
// resets once its last client leaves (Xvfb as xvfb-run starts it) would
// otherwise refuse Qt's, made a moment after the probe left.
QString whyNoXServer(const QByteArray& display, int boundMs);
// Why no Wayland compositor answers at `socket` (as WAYLAND_DISPLAY names
// it: a name in `runtimeFolder`, or a path; empty: "wayland-0") within
// `boundMs`: empty where one does.
QString whyNoWaylandCompositor(const QByteArray& socket, const QByteArray& runtimeFolder, int boundMs);
// Why Qt cannot start on the platform `entry` ("eglfs",
// "offscreen:configfile=..."; its name in lower case) here, within
// `boundMs`: empty where it starts with a screen. Qt itself tries, in a
// process of its own (tvplatformcheck, beside the application) that makes no
// window and reads no terminal: where a platform cannot start, Qt ends the
// process it starts in. A process that does not end by then is killed.
QString whyPlatformCannotStart(const QByteArray& entry, int boundMs);

enum class Prepared {
  Ready,        // Qt can be started on the platform chosen
  CannotStart,  // none can start: the line is printed
  ToldToQuit,   // a termination signal came meanwhile (tv::process::catchTerminationSignals)
};
// Before QApplication exists: chooses the platform for the program
// `program` (current(), choose()). CannotStart, with one line on standard
// error ("PROGRAM: cannot start: ..."), where none can start; a note goes
// there too. Otherwise the platform chosen is given to Qt alone ("-platform
// NAME", put into `arguments` after the program's name) where there are
// `arguments`, else set in QT_QPA_PLATFORM; a platform named in `arguments`
// ("-platform NAME", which Qt takes over QT_QPA_PLATFORM) is the one judged
// and replaced; offscreen is always set there,
// so the programs it starts have no display either. A termination signal
// ends the servers' probes at once: ToldToQuit, nothing printed.
Prepared prepareStart(const char* program, bool placesWindows, std::vector<char*>* arguments = nullptr);
// The index in `arguments` of the platform's name they give Qt ("-platform
// NAME" or "--platform NAME"; the last one, as Qt reads them), or -1.
qsizetype platformArgument(const std::vector<char*>& arguments);

// The keys of every Qt platform plugin in the folders, in lower case, told
// by each plugin's metadata read from its file: no plugin code is loaded.
QStringList platformPluginKeys(const QStringList& folders);
// The folders Qt looks for platform plugins in, in its order.
QStringList platformPluginFolders();

// --- once QApplication exists ---

// Qt runs on its Wayland platform.
bool isWayland();
// Qt runs on X11 whose server is Xwayland: the pointer is seen, and presses
// are heard, only over X windows.
bool isXwayland();
// Whether QCursor::pos() tells where the pointer is now, wherever it is.
bool pointerReadable();

}  // namespace tv::session
