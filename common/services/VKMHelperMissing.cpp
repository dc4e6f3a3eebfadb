#include "common/services/VKMHelperMissing.h"

#include "common/kit/YRFormat.h"
#include "common/services/VKMHelperObject.h"
#include "platform/bundle/Workspace.h"
#include "platform/core/Dispatch.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QPointer>
#include <QUrl>
#include <atomic>

VKMHelperMissing::VKMHelperMissing(QWidget* parent) : QWidget(parent) { initTheView(); }

void VKMHelperMissing::awakeFromNib() { initTheView(); }

void VKMHelperMissing::initTheView() {
  // 52 points high unless the layout needs otherwise.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  addButton();
  updateTextAndAction();
}

QSize VKMHelperMissing::sizeHint() const {
  const QSize button = btnHelperNotRunning_ ? btnHelperNotRunning_->sizeHint() : QSize();
  return {button.width(), 52};
}

void VKMHelperMissing::addButton() {
  if (btnHelperNotRunning_) return;
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  btnHelperNotRunning_ = new QPushButton(this);
  // Centred, never larger than the view.
  btnHelperNotRunning_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
  grid->addWidget(btnHelperNotRunning_, 0, 0, Qt::AlignCenter);
}

namespace {
// The last answer of the helper's ping: -1 before any, else 0 or 1. Views made
// later show it at once instead of waiting for their own answer.
std::atomic<int> gHelperRunning{-1};
}  // namespace

void VKMHelperMissing::updateTextAndAction() {
  btnHelperNotRunning_->disconnect(this);
  connect(btnHelperNotRunning_, &QPushButton::clicked, this, &VKMHelperMissing::actionForButton);
  const bool downloaded = VKMHelperObject::isHelperDownloaded();
  const bool upToDate = downloaded && VKMHelperObject::isHelperUpToDate();
  asksHelper_ = upToDate;
  if (!upToDate) {
    btnHelperNotRunning_->setText(VKMLoc(VKMHelperObject::promptText(downloaded, upToDate, -1, false)));
    return;
  }
  // The helper's ping waits for an answer: it runs on a global queue and the
  // title follows when it comes; meanwhile the last known answer stands.
  showTitle();
  askHelper();
}

void VKMHelperMissing::showTitle() {
  if (!asksHelper_ || !btnHelperNotRunning_) return;
  const int running = running_ >= 0 ? running_ : gHelperRunning.load();
  btnHelperNotRunning_->setText(VKMLoc(VKMHelperObject::promptText(true, true, running, answeredWithNone_)));
}

void VKMHelperMissing::setAnsweredWithNone(bool answered) {
  if (answered == answeredWithNone_) return;
  answeredWithNone_ = answered;
  showTitle();
}

void VKMHelperMissing::followHelper() {
  if (asksHelper_ && !asking_) askHelper();
}

void VKMHelperMissing::askHelper() {
  asking_ = true;
  QPointer<VKMHelperMissing> self(this);
  tv::dispatch::globalAsync([self] {
    const bool running = VKMHelperObject::isHelperRunning();
    gHelperRunning.store(running ? 1 : 0);
    tv::dispatch::mainAsync([self, running] {
      if (!self) return;
      self->asking_ = false;
      self->running_ = running ? 1 : 0;
      self->showTitle();
    });
  });
}

QUrl VKMHelperMissing::downloadPage() { return QUrl(QStringLiteral("https://brantholm.com/tallyvane/plugins3/")); }

void VKMHelperMissing::actionForButton() {
  // Asking the helper waits on its socket: never on the main thread.
  QPointer<VKMHelperMissing> self(this);
  tv::dispatch::globalAsync([self] {
    const bool present = VKMHelperObject::isHelperDownloaded();
    const bool upToDate = VKMHelperObject::isHelperUpToDate();
    if (present && upToDate) {
      const bool running = VKMHelperObject::isHelperRunning();
      gHelperRunning.store(running ? 1 : 0);
      // The answer is this prompt's too: its title says it at once.
      tv::dispatch::mainAsync([self, running] {
        if (!self) return;
        self->running_ = running ? 1 : 0;
        self->showTitle();
      });
      if (running) return;
      // Opening the helper's application starts it.
      const QUrl url = VKMHelperObject::urlToHelperInstaller();
      if (url.isEmpty()) return;
      tv::dispatch::mainAsync([url] { tv::Workspace::shared().launchApplicationAtURL(url); });
      return;
    }
    tv::dispatch::mainAsync([] { QDesktopServices::openUrl(downloadPage()); });
  });
}

QString VKMHelperMissing::VKMLoc(const QString& key) { return YRFormat::VKMLoc(key); }
