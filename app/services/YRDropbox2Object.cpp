/*
 * Connects the pane to two sources of news: the authorisation callback posted on the default
 * notification center, and a HEAD request to the web root. Both end in calls on the pane, which
 * can disappear at any time, so it is held by a guarded pointer and tested before use. Network and
 * sheet answers arrive later through callbacks, which repeat that test. The authorisation callback
 * is heard only between addNotificationCallback and removeNotificationCallback.
 */
#include "app/services/YRDropbox2Object.h"

#include "app/core/HostBundle.h"
#include "app/core/VKMHostKeys.h"
#include "app/services/BVPrefBackupRestore.h"
#include "app/services/VKMPreferencesImages.h"
#include "app/services/YRMessagesObject.h"
#include "app/services/YRiCloudDriveObject.h"
#include "common/kit/YRFormat.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"

#include <QDir>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>

namespace {
QString L(const QString& key) { return YRMessagesObject::YRLocalizeString(key); }
}  // namespace

YRDropbox2Object::YRDropbox2Object(QObject* parent) : YRBackupCloudService(parent) {}

// The sheet's parent is the pane's window, not this object, so it would stay open without the
// explicit delete. The observer captures this directly and has to be removed here.
YRDropbox2Object::~YRDropbox2Object() {
  endCloudService();
  if (sheet_) delete sheet_.data();
}

void YRDropbox2Object::setUiDelegate(BVPrefBackupRestore* pane) {
  uiDelegate_ = pane;
  if (pane) pane->dropboxStatusIndRed();
}

void YRDropbox2Object::startCloudService() {
  // The first call only sets the flag. The observer is registered by a later call, or by
  // setIsDropBoxInit(true) while the flag is still false.
  if (!isDropBoxInit_) {
    isDropBoxInit_ = true;
    return;
  }
  addNotificationCallback();
  updateLinkButton();
}

void YRDropbox2Object::setIsDropBoxInit(bool on) {
  if (on == isDropBoxInit_) return;
  if (on) {
    removeNotificationCallback();
    addNotificationCallback();
    isDropBoxInit_ = true;
    return;
  }
  updateLinkButton();
}

void YRDropbox2Object::endCloudService() { removeNotificationCallback(); }

void YRDropbox2Object::addNotificationCallback() {
  auto& center = tv::NotificationCenter::defaultCenter();
  // Removing before adding leaves one registration however often this is called, so a callback URL
  // is handled once.
  center.removeObserver(this, vkmhost::kDropboxAuthCallback);
  center.addObserver(this, vkmhost::kDropboxAuthCallback,
                     [this](const tv::Notification& n) { connectedNotification(n.object); });
}

void YRDropbox2Object::removeNotificationCallback() {
  tv::NotificationCenter::defaultCenter().removeObserver(this, vkmhost::kDropboxAuthCallback);
}

void YRDropbox2Object::connectedNotification(const QVariant& object) {
  // An object that is no URL gives an empty string and ends in errorDBKey. The search runs on the
  // percent-encoded text: key "k1" is found in a URL with the path /k1/done.
  const QString absolute = object.canConvert<QUrl>() ? object.toUrl().toString(QUrl::FullyEncoded) : QString();
  // An empty string is contained in every string: an unset key matches nothing.
  if (!DBkey1_.isEmpty() && absolute.contains(DBkey1_)) {
    updateLinkButton();
    return;
  }
  errorDBKey();
}

void YRDropbox2Object::errorDBKey() {
  // The URL may carry credentials: it is not logged.
  tv::log(QStringLiteral("DBKey not Found!!!"));
  if (!uiDelegate_) return;
  uiDelegate_->renameLinkButtonToAuthorized();
  // This also clears the message, through updateFileModifyDateLabel with no date, so the error
  // text has to be set after it.
  changeIndicatorColor(false);
  uiDelegate_->backupButtonDisable();
  uiDelegate_->restoreButtonDisable();
  uiDelegate_->labelMessageStringValue(YRFormat::fillFormat(QStringLiteral("%@"), {L(QStringLiteral("Error"))}));
  uiDelegate_->stopProgressAnimation();
}

void YRDropbox2Object::updateLinkButton() {
  if (uiDelegate_) uiDelegate_->stopProgressAnimation();
}

// Does not block: open returns at once and the answer comes through finished. The sheet deletes
// itself on closing, which also nulls sheet_.
void YRDropbox2Object::showAlertToAuthentifyOnDropbox() {
  if (!uiDelegate_) return;
  const QString executable =
      host::applicationBundle()->objectForInfoDictionaryKey(QStringLiteral("CFBundleExecutable")).toString();
  auto* sheet = new QMessageBox(uiDelegate_->window());
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setWindowModality(Qt::WindowModal);
  sheet->setText(YRFormat::fillFormat(L(QStringLiteral("Allow %@ to access your Dropbox?")), {executable}));
  sheet->setInformativeText(
      L(QStringLiteral("The Dropbox website will open in your web browser to continue the authorization process.")));
  QPushButton* authorize = sheet->addButton(L(QStringLiteral("Authorize")), QMessageBox::AcceptRole);
  sheet->addButton(L(QStringLiteral("Cancel")), QMessageBox::RejectRole);
  sheet->setDefaultButton(authorize);
  const tv::Image icon = VKMPreferencesImages::imageNamed(QStringLiteral("AppIcon"));
  if (!icon.isNull()) sheet->setIconPixmap(QPixmap::fromImage(icon.bitmap(1.0)).scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  // The pane may go while the sheet is up, so the callback keeps its own guarded pointer.
  QPointer<BVPrefBackupRestore> pane = uiDelegate_;
  connect(sheet, &QMessageBox::finished, this, [sheet, authorize, pane] {
    // Any answer but the first button stops the indicator; the first starts
    // nothing further.
    if (sheet->clickedButton() != authorize && pane) pane->stopProgressAnimation();
  });
  sheet_ = sheet;
  uiDelegate_->startProgressAnimation();
  sheet->open();
}

// Red also clears the message and disables restoring, since it passes on an invalid date. Green
// changes the LED alone.
void YRDropbox2Object::changeIndicatorColor(bool connected) {
  if (!uiDelegate_) return;
  if (connected) {
    uiDelegate_->dropboxStatusIndGreen();
    return;
  }
  uiDelegate_->dropboxStatusIndRed();
  updateFileModifyDateLabel({});
}

void YRDropbox2Object::updateFileModifyDateLabel(const QDateTime& date) {
  if (!uiDelegate_) return;
  if (!date.isValid()) {
    uiDelegate_->labelMessageStringValue(QString());
    uiDelegate_->restoreButtonDisable();
    return;
  }
  uiDelegate_->labelMessageStringValue(YRiCloudDriveObject::lastBackupMessage(date));
  uiDelegate_->restoreButtonEnable();
}

QUrl YRDropbox2Object::webRoot() {
  const QString stored = tv::UserDefaults::standard().object(kWebRootKey).toString().trimmed();
  const QUrl url(stored, QUrl::StrictMode);
  // Strict parsing alone is not enough: "my.site/path" is a valid relative URL, but it has no
  // scheme, so the default is used.
  return !stored.isEmpty() && url.isValid() && !url.scheme().isEmpty() ? url : QUrl(kDefaultWebRoot);
}

void YRDropbox2Object::checkInternet(std::function<void(bool reachable)> completion) {
  // Made on first use and owned by this object; a reply still running is deleted with it.
  if (!session_) session_ = new QNetworkAccessManager(this);
  QNetworkRequest request(webRoot());
  // A cached answer would say nothing about the connection now, so the cache is neither read nor
  // written.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  // A moved site is not the site: the answer to the root itself counts.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  QNetworkReply* reply = session_->head(request);
  // Qt's transfer time-out measures silence only; this one measures the whole
  // exchange.
  QPointer<QNetworkReply> guarded(reply);
  // Aborting makes the reply finish with an error, so the caller still gets its answer, false. The
  // guarded pointer covers a reply already deleted.
  const tv::Clock::TimerId timer = tv::Clock::current().startTimer(kReachabilityTimeout, false, [guarded] {
    if (guarded && guarded->isRunning()) guarded->abort();
  });
  connect(reply, &QNetworkReply::finished, this, [reply, timer, completion = std::move(completion)] {
    tv::Clock::current().cancelTimer(timer);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only 200 counts: a 301 is not followed and reads as unreachable, and so does a 204.
    const bool reachable = reply->error() == QNetworkReply::NoError && status == 200;
    reply->deleteLater();
    if (completion) completion(reachable);
  });
}

void YRDropbox2Object::actionBackupConfig(const QString&) {
  QPointer<YRDropbox2Object> self(this);
  checkInternet([self](bool reachable) {
    // The answer can come after this object or the pane is gone, hence both tests.
    if (!self || reachable || !self->uiDelegate_) return;
    self->uiDelegate_->labelMessageStringValue(L(QStringLiteral("Cannot connect to Dropbox.")));
    self->uiDelegate_->stopProgressAnimation();
  });
}

void YRDropbox2Object::actionRestoreConfig() {
  QPointer<YRDropbox2Object> self(this);
  checkInternet([self](bool reachable) {
    if (!self) return;
    if (!reachable) {
      if (self->uiDelegate_) {
        self->uiDelegate_->labelMessageStringValue(L(QStringLiteral("Cannot connect to Dropbox.")));
        // No file was fetched, so the pane gets an empty path.
        self->uiDelegate_->restoreContinueWithFile(QString());
      }
      return;
    }
    // Emptied before the folder is made; the other way round the new folder would be swept away
    // too.
    tv::paths::emptyTemporaryDirectory();
    const QString temporary = tv::paths::temporaryDirectory();
    if (temporary.isEmpty()) return;
    // Made through the folder temporaryDirectory() made, never by its name.
    const QString folder = QDir(temporary).filePath(QStringLiteral("dropbox"));
    if (!tv::paths::makeTemporaryFolder(folder)) return;
    // Set only once its folder exists. It is just a path, dropbox/tally_vane_settings.vkmbckp
    // under the temporary directory; nothing is written there here.
    self->fileToRestore_ = QDir(folder).filePath(kBackupFileName);
  });
}
