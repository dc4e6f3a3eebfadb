#pragma once
// The platform's view controller: made with a nib name and a bundle, it loads
// that nib with itself as owner the first time its view is needed (or when
// loadView is called), owns the nib's top-level objects (those that stay
// without a parent) and keeps its view.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace tv {

class Bundle;

class ViewController : public QObject {
  Q_OBJECT
 public:
  explicit ViewController(QObject* parent = nullptr);
  ~ViewController() override;

  // initWithNibName:bundle: (a null bundle is the main bundle).
  void initWithNibName(const QString& nibName, Bundle* nibBundle);
  QString nibName() const { return nibName_; }
  Bundle* nibBundle() const { return nibBundle_; }

  // The view, loading the nib first when it has not been loaded.
  QWidget* view();
  void setView(QWidget* view) { view_ = view; }
  bool isViewLoaded() const { return viewLoaded_; }

  // Loads the nib (a missing nib logs one line and leaves every outlet empty),
  // then viewDidLoad.
  virtual void loadView();
  Q_INVOKABLE virtual void viewDidLoad() {}
  Q_INVOKABLE virtual void awakeFromNib() {}

  const QList<QPointer<QObject>>& topLevelObjects() const { return topLevelObjects_; }

 private:
  QString nibName_;
  Bundle* nibBundle_ = nullptr;
  QPointer<QWidget> view_;
  bool viewLoaded_ = false;
  QList<QPointer<QObject>> topLevelObjects_;
};

}  // namespace tv
