#pragma once
// The about panel: the application's icon over a background picture, the name,
// the version text and four round link buttons (tags 200 to 203). The
// preferences object owns it and shows it in a window of its own.
#include "common/kit/YRView.h"

#include <QList>
#include <QPointer>

class QLabel;
class YRAboutButton;

class YRAboutView : public YRView {
  Q_OBJECT
 public:
  explicit YRAboutView(QWidget* parent = nullptr);

  // "version <short version>(<build>)", not localised.
  QString yrDescription() const;
  static QString versionText(const QString& shortVersion, const QString& bundleVersion);
  // Fills the panel: the version text and the two pictures.
  void awakeFromNib();
  // Each button asks `target` by name for its link's action (200
  // actionFacebook:, 201 actionTwitter:, 202 actionMoreApps:, 203
  // actionRateAppStore:).
  void setLinkTarget(QObject* target);
  static QByteArray actionForTag(qint64 tag);

  QLabel* labelVersion() const { return labelVersion_; }
  QLabel* icon() const { return icon_; }
  QLabel* backgroundimage() const { return backgroundimage_; }
  YRAboutButton* buttonForTag(qint64 tag) const;
  QList<YRAboutButton*> buttons() const { return buttons_; }

 private:
  QPointer<QLabel> labelVersion_, icon_, backgroundimage_;
  QList<YRAboutButton*> buttons_;
};
