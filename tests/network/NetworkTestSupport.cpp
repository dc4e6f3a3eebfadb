#include "tests/network/NetworkTestSupport.h"

#include "common/modules/VKMPreferencesForModules.h"
#include "modules/network/VKMNETKeys.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace nettest {
namespace {

void copyTree(const QString& from, const QString& to) {
  QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString source = it.next();
    const QString target = to + source.mid(from.size());
    QDir().mkpath(QFileInfo(target).path());
    QFile::copy(source, target);
  }
}

void write(const QString& path, const QByteArray& text) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text);
}

}  // namespace

QString fixture(const QString& relative) {
  return tvtest::fixture(relative.isEmpty() ? QStringLiteral("network") : QStringLiteral("network/") + relative);
}

Tree::Tree() { copyTree(fixture(QStringLiteral("sys")), sys()); }

void Tree::setCounters(const QString& device, quint64 received, quint64 sent) {
  const QString stats = sys() + QStringLiteral("/class/net/") + device + QStringLiteral("/statistics/");
  write(stats + QStringLiteral("rx_bytes"), QByteArray::number(received) + '\n');
  write(stats + QStringLiteral("tx_bytes"), QByteArray::number(sent) + '\n');
}

void Tree::remove(const QString& device) {
  QDir(sys() + QStringLiteral("/class/net/") + device).removeRecursively();
}

tv::net::AddressSource Addresses::source() {
  return [this](const QString& device) { return table.value(device); };
}

std::unique_ptr<tv::net::DynamicStore> store(const Tree& tree, Addresses* addresses, const QString& proc,
                                             const QString& root) {
  return std::make_unique<tv::net::DynamicStore>(
      tv::net::DynamicStore::Roots{fixture(proc), tree.sys(), fixture(root)}, addresses->source());
}

Module::Module(Tree& tree, Addresses& addresses, bool load) : controller(std::make_unique<VKMModuleControllerNET>()) {
  controller->init();
  // Linked into the test, the classes live in the test's own bundle.
  controller->bundleIdentifier = net::kModuleId;
  controller->model()->initStore(store(tree, &addresses));
  controller->initMainApp();
  if (load) setVkmPreferencesDefault();
}

Module::~Module() = default;

void Module::setVkmPreferencesDefault() {
  controller->setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
}

void ModelTest::SetUp() {
  addresses.table.insert(QStringLiteral("eth0"),
                         {{QStringLiteral("192.168.1.20")}, {QStringLiteral("255.255.255.0")}});
  addresses.table.insert(QStringLiteral("wlan0"), {{QStringLiteral("10.0.0.7")}, {QStringLiteral("255.0.0.0")}});
  restart();
}

void ModelTest::restart(const QString& proc, const QString& root) {
  model = std::make_unique<VKMModuleModelNET>();
  model->init();
  model->initStore(store(tree, &addresses, proc, root));
}

QVariantMap ModelTest::refresh() {
  model->updateModel();
  return model->modelData();
}

LookupServer::LookupServer() {
  server_.listen(QHostAddress::LocalHost);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      socket->setParent(this);
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        QByteArray& request = pending_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n")) return;
        const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
        paths << QString::fromLatin1(first.value(1));
        if (hold)
          held << socket;
        else
          answer(socket, body);
      });
    }
  });
}

QString LookupServer::base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }

void LookupServer::answer(QTcpSocket* socket, const QByteArray& text) {
  if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
  socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                QByteArray::number(text.size()) + "\r\n\r\n" + text);
  socket->disconnectFromHost();
}

void setServiceURL(const QString& url) {
  VKMPreferencesForModules::standardUserDefaults()->setObject(url, net::kPrefPublicIPServiceURL, net::kModuleId);
}

}  // namespace nettest
