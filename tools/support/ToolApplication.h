#pragma once
// What the tools that load modules share: the QApplication they run in,
// started as the application's own process, and the host's table of modules.
#include <QApplication>
#include <QTemporaryDir>
#include <QVariantMap>
#include <optional>

namespace tvtool {

// How a tool's process starts; by default on the offscreen platform (unless
// QT_QPA_PLATFORM names another) with a fresh emulated home for the run.
struct Start {
  enum class Home { Private, PrivateUnlessGiven, User };
  // A TALLYVANE_HOME from outside is kept (a helper started there is reached).
  Start& homeFromOutside() {
    home_ = Home::PrivateUnlessGiven;
    return *this;
  }
  // The user's own home.
  Start& userHome() {
    home_ = Home::User;
    return *this;
  }
  // The display's own platform (a tool that shows and photographs windows);
  // `placesWindows`: windows it places itself, through Xwayland in a
  // Wayland session, as the application's.
  Start& onDisplay(bool placesWindows = true) {
    offscreen_ = false;
    placesWindows_ = placesWindows;
    return *this;
  }
  Start& mainBundle(const QString& identifier) {
    mainBundleIdentifier_ = identifier;
    return *this;
  }

  Home home_ = Home::Private;
  bool offscreen_ = true;
  bool placesWindows_ = true;
  QString mainBundleIdentifier_;
};

namespace detail {
// Set up before the QApplication exists: the platform and the home are read
// when it starts.
class Prepared {
 protected:
  Prepared(const Start& start, const char* program);

 private:
  std::optional<QTemporaryDir> home_;
};
}  // namespace detail

// A tool's QApplication in a process of the application's kind.
class Application : private detail::Prepared, public QApplication {
 public:
  Application(int& argc, char** argv, const Start& start = Start());
};

// The host's table of active modules, published whole on every change (what
// a module's timer and views bind "modules" to).
class ModuleTable : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap modules READ modules NOTIFY modulesChanged)
 public:
  QVariantMap modules() const { return modules_; }
  void insert(const QString& id, QObject* module);
 Q_SIGNALS:
  void modulesChanged(const QVariantMap&);

 private:
  QVariantMap modules_;
};

}  // namespace tvtool
