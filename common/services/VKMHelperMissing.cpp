#include "common/services/VKMHelperMissing.h"

#include "common/kit/YRFormat.h"
#include "common/services/VKMHelperObject.h"
#include "platform/core/Dispatch.h"
#include "platform/ipc/Applications.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QPointer>
#include <QProcess>
#include <QUrl>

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

void VKMHelperMissing::updateTextAndAction() {
  btnHelperNotRunning_->disconnect(this);
  connect(btnHelperNotRunning_, &QPushButton::clicked, this, &VKMHelperMissing::actionForButton);
  const char* title;
  if (!VKMHelperObject::isHelperDownloaded())
    title = "Download Helper";
  else if (!VKMHelperObject::isHelperUpToDate())
    title = "Update Helper";
  else if (VKMHelperObject::isHelperRunning())
    title = "Contacting Helper";
  else
    title = "Helper Not Running!";
  btnHelperNotRunning_->setText(VKMLoc(QString::fromLatin1(title)));
}

QUrl VKMHelperMissing::downloadPage() { return QUrl(QStringLiteral("https://brantholm.com/tallyvane/plugins3/")); }

void VKMHelperMissing::actionForButton() {
  tv::dispatch::mainAsync([] {
    const bool present = VKMHelperObject::isHelperDownloaded();
    const bool upToDate = VKMHelperObject::isHelperUpToDate();
    if (present && upToDate) {
      if (VKMHelperObject::isHelperRunning()) return;
      // Opening the helper's application starts it.
      const QUrl url = VKMHelperObject::urlToHelperInstaller();
      if (url.isEmpty()) return;
      const QString program = tv::apps::executableOfBundle(url.toLocalFile());
      if (!program.isEmpty()) QProcess::startDetached(program, {});
      return;
    }
    QDesktopServices::openUrl(downloadPage());
  });
}

QString VKMHelperMissing::VKMLoc(const QString& key) { return YRFormat::VKMLoc(key); }
