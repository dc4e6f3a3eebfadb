#pragma once
// A page of the application's own, shown by Qt's rich-text browser (Qt's HTML
// and CSS subset, no scripts). Links are not followed: a click sends the link
// to the default browser and the page stays where it is. Its accessible name
// is its panel's title (the panel sets it).
#include <QTextBrowser>

class YRWebView : public QTextBrowser {
  Q_OBJECT
 public:
  explicit YRWebView(QWidget* parent = nullptr);
  // Loads a local page by its file URL (its images and styles are found
  // beside it); an empty URL loads nothing.
  void loadFileURL(const QUrl& url);
  // The navigation policy for a clicked link: cancelled, opened by the workspace.
  void linkClicked(const QUrl& url);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // The page's colours follow the palette, the desktop's dark or light one.
  void applyPalette();
};
