/*
 * Builds a fixed-size panel whose labels and buttons are placed by hand in the constructor. The
 * text and pictures arrive later, in awakeFromNib, and the buttons send nothing until
 * setLinkTarget gives them a target. A button's tag ties its place in the row to its glyph and its
 * action name.
 */
#include "app/services/YRAboutView.h"

#include "app/core/HostBundle.h"
#include "app/services/YRAboutButton.h"
#include "common/kit/YRFormat.h"
#include "common/modules/YROSVersion.h"
#include "platform/bundle/Bundle.h"

#include <QFileInfo>
#include <QLabel>

namespace {

constexpr int kWidth = 360, kHeight = 320, kIcon = 128, kButton = 32, kButtonGap = 16;

// An image of the application's resources by its name; the pictures ship as
// PNG under the names the panel asks for ("AppIcon-1016.icns" is
// "AppIcon-1016.png"). Null when missing.
QPixmap resourceImage(const QString& name, const QSize& size, double scale) {
  tv::Bundle* bundle = host::applicationBundle();
  if (!bundle) return {};
  const QFileInfo info(name);
  QString path = bundle->pathForResource(info.completeBaseName(), info.suffix());
  // A name with another suffix is looked up again as PNG even when the first lookup found a file,
  // so an .icns path is not used.
  if (path.isEmpty() || info.suffix() != QLatin1String("png"))
    path = bundle->pathForResource(info.completeBaseName(), QStringLiteral("png"));
  if (path.isEmpty()) return {};
  QPixmap pixmap(path);
  if (pixmap.isNull()) return {};
  // Scaled to device pixels and then marked with the ratio: a 128-point icon at scale 2 becomes
  // 256 pixels wide but still fills 128 points. The picture is stretched to exactly the given
  // size.
  pixmap = pixmap.scaled(size * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  pixmap.setDevicePixelRatio(scale);
  return pixmap;
}

}  // namespace

YRAboutView::YRAboutView(QWidget* parent) : YRView(parent) {
  setFixedSize(kWidth, kHeight);
  backgroundimage_ = new QLabel(this);
  backgroundimage_->setGeometry(0, 0, kWidth, kHeight);
  icon_ = new QLabel(this);
  icon_->setGeometry((kWidth - kIcon) / 2, 28, kIcon, kIcon);
  icon_->setAlignment(Qt::AlignCenter);
  auto* name = new QLabel(QStringLiteral("Tally Vane"), this);
  QFont font = name->font();
  font.setPointSizeF(font.pointSizeF() * 1.5);
  font.setBold(true);
  name->setFont(font);
  name->setAlignment(Qt::AlignCenter);
  name->setGeometry(0, 168, kWidth, 30);
  labelVersion_ = new QLabel(this);
  labelVersion_->setAlignment(Qt::AlignCenter);
  labelVersion_->setGeometry(0, 200, kWidth, 22);
  labelVersion_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  for (QLabel* label : {name, labelVersion_.data()}) {
    QPalette palette = label->palette();
    // A fixed dark colour, so these two labels do not follow the theme's text colour.
    palette.setColor(QPalette::WindowText, QColor(40, 44, 52));
    label->setPalette(palette);
  }
  // The row is 4 * 32 + 3 * 16 = 176 wide, so it starts at (360 - 176) / 2 = 92 and the buttons
  // stand at 92, 140, 188 and 236.
  const int row = 4 * kButton + 3 * kButtonGap;
  for (int i = 0; i < 4; ++i) {
    auto* button = new YRAboutButton(200 + i, this);
    button->setGeometry((kWidth - row) / 2 + i * (kButton + kButtonGap), 248, kButton, kButton);
    buttons_ << button;
  }
}

QString YRAboutView::versionText(const QString& shortVersion, const QString& bundleVersion) {
  // The middle placeholder is filled with an empty string, so 1.2 and 34 give "version 1.2(34)".
  return YRFormat::fillFormat(QStringLiteral("version %@%@(%@)"), {shortVersion, QString(), bundleVersion});
}

QString YRAboutView::yrDescription() const {
  return versionText(host::infoString(QStringLiteral("CFBundleShortVersionString")),
                     host::infoString(QStringLiteral("CFBundleVersion")));
}

void YRAboutView::awakeFromNib() {
  labelVersion_->setText(yrDescription());
  // Below 16 both picture labels stay empty, while the version text is set in either case. A
  // missing picture gives a null pixmap, which leaves its label blank.
  if (YROSVersion::OSVersion() >= 16) {
    const double scale = devicePixelRatioF();
    icon_->setPixmap(resourceImage(QStringLiteral("AppIcon-1016.icns"), icon_->size(), scale));
    backgroundimage_->setPixmap(resourceImage(QStringLiteral("about_bckg_bs.png"), backgroundimage_->size(), scale));
  }
}

QByteArray YRAboutView::actionForTag(qint64 tag) {
  switch (tag) {
    case 200:
      return "actionFacebook:";
    case 201:
      return "actionTwitter:";
    case 202:
      return "actionMoreApps:";
    case 203:
      return "actionRateAppStore:";
    default:
      // An empty name makes YRAboutButton ignore the click.
      return {};
  }
}

void YRAboutView::setLinkTarget(QObject* target) {
  // Calling this again replaces the earlier target, and a null target turns the links off.
  for (YRAboutButton* button : buttons_) button->setTarget(target, actionForTag(button->tag()));
}

YRAboutButton* YRAboutView::buttonForTag(qint64 tag) const {
  for (YRAboutButton* button : buttons_)
    if (button->tag() == tag) return button;
  // Callers must be ready for null when the tag belongs to no button.
  return nullptr;
}
