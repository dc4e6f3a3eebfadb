#pragma once
// One public-address lookup at a time, on the main thread: a GET to the
// configured service, a timeout, a bounded body and the answer's filter.
#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

class VKMPublicIPLookup : public QObject {
  Q_OBJECT
 public:
  using Completion = std::function<void(const QString& text)>;

  // The path the service answers on, below its base URL.
  static const QString kPath;
  static constexpr int kMaxBody = 1024;
  static constexpr double kTimeoutSeconds = 10.0;

  VKMPublicIPLookup();
  ~VKMPublicIPLookup() override;

  // The request for a base URL: https, or http to a loopback host; an empty
  // URL for anything else.
  static QUrl requestURL(const QString& base);
  // The answer's text: decoded as UTF-8; longer than 15 characters it is taken
  // for an IPv6 address (upper-cased, only hexadecimal digits and colons kept),
  // else only digits and dots are kept.
  static QString filterBody(const QByteArray& body);

  // Main thread. Sends the request and calls `done` once with the filtered
  // answer, or with `failure` on a transport error, an HTTP error or the
  // timeout. A lookup still running is abandoned first: its `done` is never called.
  void start(const QUrl& request, const QString& failure, Completion done);
  // Abandons the running lookup, if any, without calling its `done`.
  void abort();
  bool isRunning() const { return reply_ != nullptr; }

 private:
  void finish(const QString& text);
  QNetworkAccessManager* manager();

  QNetworkAccessManager* manager_ = nullptr;
  QPointer<QNetworkReply> reply_;
  QByteArray body_;
  QString failure_;
  Completion done_;
  long long timer_ = 0;
};
