/*
 * Asks a web service for the public address, one request at a time, and hands the completion
 * either the filtered reply or the caller's failure text. start cancels whatever still runs. Then
 * an oversized body, the end of the reply or the timeout ends the request; each handler first
 * compares its reply with reply_, so only the first to come reports.
 */
#include "modules/network/VKMPublicIPLookup.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

const QString VKMPublicIPLookup::kPath = QStringLiteral("appsupport/getip/getip.php");

VKMPublicIPLookup::VKMPublicIPLookup() = default;

VKMPublicIPLookup::~VKMPublicIPLookup() { abort(); }

QUrl VKMPublicIPLookup::requestURL(const QString& base) {
  QUrl url(base.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return {};
  const QString scheme = url.scheme().toLower();
  bool allowed = scheme == QLatin1String("https");
  if (scheme == QLatin1String("http")) {
    // Plain http only to this machine (tests and local proxies).
    const QHostAddress host(url.host());
    allowed = url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host.isLoopback();
  }
  if (!allowed) return {};
  QString path = url.path();
  if (!path.endsWith(u'/')) path += u'/';
  // A base path of "/api" becomes "/api/" followed by kPath; any query or fragment of the base is
  // dropped.
  url.setPath(path + kPath);
  url.setQuery(QString());
  url.setFragment(QString());
  return url;
}

QString VKMPublicIPLookup::filterBody(const QByteArray& body) {
  const QString text = QString::fromUtf8(body);
  QString out;
  out.reserve(text.size());
  // The longest dotted IPv4 address has 15 characters, so a longer reply is filtered as IPv6.
  if (text.size() > 15) {
    for (const QChar c : text.toUpper())
      if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || c == u':') out += c;
  } else {
    for (const QChar c : text)
      if ((c >= u'0' && c <= u'9') || c == u'.') out += c;
  }
  return out;
}

QNetworkAccessManager* VKMPublicIPLookup::manager() {
  if (!manager_) manager_ = new QNetworkAccessManager(this);
  return manager_;
}

void VKMPublicIPLookup::start(const QUrl& request, const QString& failure, Completion done) {
  abort();
  failure_ = failure;
  done_ = std::move(done);
  body_.clear();
  QNetworkRequest r(request);
  r.setMaximumRedirectsAllowed(3);
  r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  QNetworkReply* reply = manager()->get(r);
  reply_ = reply;
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    if (reply != reply_) return;
    // Reads at most one byte past the limit, enough to tell an oversized body from one that just
    // fits.
    body_ += reply->read(kMaxBody + 1 - body_.size());
    // Enough for any address: stop reading and take what came.
    if (body_.size() > kMaxBody) {
      body_.truncate(kMaxBody);
      finish(filterBody(body_));
    }
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    if (reply != reply_) return;
    if (reply->error() != QNetworkReply::NoError) {
      finish(failure_);
      return;
    }
    body_ += reply->read(kMaxBody - body_.size());
    finish(filterBody(body_));
  });
  QPointer<VKMPublicIPLookup> self(this);
  timer_ = tv::Clock::current().startTimer(kTimeoutSeconds, false, [self, reply] {
    if (!self || reply != self->reply_) return;
    self->timer_ = 0;
    self->finish(self->failure_);
  });
}

void VKMPublicIPLookup::abort() {
  if (timer_) tv::Clock::current().cancelTimer(timer_);
  timer_ = 0;
  done_ = nullptr;
  if (QNetworkReply* reply = reply_.data()) {
    // Cleared before reply->abort(), which can emit finished at once; the handlers then no longer
    // recognise the reply.
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
}

void VKMPublicIPLookup::finish(const QString& text) {
  // Moved out first because abort clears done_. By the time it is called the state is reset, so
  // the completion may start another lookup.
  Completion done = std::move(done_);
  abort();
  if (done) done(text);
}
