#pragma once
// The network module's model: on every refresh it publishes the record of one
// interface (the one chosen in a panel, else the primary one): totals and
// rates, addresses, hardware address, router, DNS servers, the interface menu
// and the public address. The host asks a lookup service for the public
// address and writes each answer to a file in the group container; in a widget
// the model reads that file instead.
#include "common/modules/VKMGenericModuleModel.h"
#include "platform/menu/Menu.h"
#include "platform/net/NetworkStore.h"

#include <QMutex>
#include <QPointer>
#include <QString>
#include <QWaitCondition>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>

class VKMPublicIPLookup;

class VKMModuleModelNET : public VKMGenericModuleModel {
  Q_OBJECT
  Q_PROPERTY(QString selectedInterface READ selectedInterface WRITE setSelectedInterface)
 public:
  VKMModuleModelNET();
  ~VKMModuleModelNET() override;

  // The base, then initStore and widgetSpe. On the main thread: the interface
  // menu and the lookup live there.
  void init() override;
  // Uses `store` instead of the system's (tests); then builds the table and menu.
  void initStore(std::unique_ptr<tv::net::DynamicStore> store = nullptr);
  void widgetSpe();

  QVariantMap sysconfigValueForKey(const QString& key) const;
  // Builds the interface menu and returns the service table.
  QVariantMap interfacesStatus();
  QString primaryInterface() const;
  QString getIPAddressForInterface(const QString& device) const;
  QString getSubnetMasksForInterface(const QString& device) const;
  QString getMACAddressActiveInterface(const QString& device) const;
  // {device: record}, or empty when the interface has no counters.
  QVariantMap networkStatisticsForInterfaceName(const QString& device);
  QVariant clearNullValue(const QString& value) const;
  QString keyForValue(const QString& userDefinedName) const;

  // Skipped while a previous one runs.
  void updateModel() override;
  void updateNetwork();

  // Starts one lookup for `address` unless one is running; `completion` gets
  // the answer (on the main thread in the host, at once in a widget or when no
  // service is set).
  void retreivePublicIP(const QString& address, std::function<void(const QString&)> completion);
  QString getIPFromMain() const;
  // Writes the widgets' file now, on the calling thread.
  void setIPFromMain(const QString& text) const;
  // Has the widgets' file written off the calling thread, one write at a
  // time, the latest text last: a refresh or the main thread never waits for
  // the disk. The model's destruction waits for the writes handed over,
  // kIPFileWaitMs at most: past it they go on alone, and nothing waits for
  // them (not even the application's end).
  void keepIPForWidgets(const QString& text);
  static constexpr int kIPFileWaitMs = 1000;
  // Whether a write of the widgets' file handed over has not ended.
  bool isWritingIPFile() const;
  // Tests stand in for the disk: `write` takes each text instead of the file.
  static void setIPFileWriterForTesting(std::function<void(const QString& text)> write);
  static QString urlPathToPreferencesNET();

  // Written on the main thread through the binding, read on the refresh queue.
  QString selectedInterface() const;
  void setSelectedInterface(const QString& name);
  bool isWidgetBS() const { return isWidgetBS_.load(); }
  void setIsWidgetBS(bool widget) { isWidgetBS_.store(widget); }

  QVariantMap interfaceNameDescription() const { return interfaceNameDescription_; }
  tv::Menu* interfaceMenu() const { return interfaceMenu_; }
  QString publicIP() const;
  bool isFindingPublicIP() const { return isFindingPublicIP_.load(); }

 private:
  QVariantMap placeholder(const QString& selected) const;
  // The record from the interface's IPv4 state, read once by the refresh.
  QVariantMap statistics(const QString& device, const QVariantMap& ipv4);
  QString first(const QVariantMap& ipv4, const QString& key) const;
  void abandonLookup();
  static void writeIPFile(const QString& text);

  std::unique_ptr<tv::net::DynamicStore> store_;
  QVariantMap interfaceNameDescription_;
  QPointer<tv::Menu> interfaceMenu_;
  std::unique_ptr<VKMPublicIPLookup> lookup_;

  // The localised texts, looked up once.
  QString automatic_, notAvailable_, error_;

  // Refresh queue only.
  mutable tv::net::InterfaceFiles files_;
  QVariantMap lastData_;
  double lastTimeChecked_ = 0;
  bool hasChecked_ = false;

  mutable QMutex ipMutex_;  // currentLocalIP_, publicIP_
  QString currentLocalIP_;
  QString publicIP_;
  std::atomic<bool> isFindingPublicIP_{false};
  std::atomic<unsigned> lookupGeneration_{0};

  // The widgets' file: the text still to write, and whether a write runs.
  struct IPFile {
    QMutex mutex;
    QWaitCondition idle;
    QString pending;
    bool writing = false;
  };
  std::shared_ptr<IPFile> ipFile_ = std::make_shared<IPFile>();

  std::atomic<bool> isDataUpdating_{false};
  std::atomic<bool> isWidgetBS_{false};
  mutable QMutex selectedMutex_;
  QString selectedInterface_;
};
