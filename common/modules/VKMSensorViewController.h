#pragma once
// The base of the sensor modules' view controllers (temperature, fans). It
// owns the settings pane's shared controls (the sensor the menu bar shows,
// the menu-bar text, module name, gauge, gauge type and graph): loads them,
// stores and announces each change, keeps the sensor pop-up in step with
// modelData, and once per refresh feeds the panels' history and redraws the
// views. A module names its keys, lists its pop-up's items and adds its own
// controls.
#include "common/kit/VKMGraphArrays.h"
#include "common/modules/VKMGenericViewController.h"
#include "platform/gui/Button.h"
#include "platform/gui/Matrix.h"
#include "platform/gui/PopUpButton.h"

#include <QPointer>
#include <QString>
#include <utility>
#include <vector>

class VKMSensorViewController : public VKMGenericViewController {
  Q_OBJECT
 public:
  struct Keys {
    // Keys of the module's settings dictionary.
    QString prefMenuBarText;
    QString prefSubItems;
    QString prefShowGraph;
    QString prefSelected;
    QString prefGaugeType;
    // Announcements (object: the value as a number).
    QString menuBarText;
    QString showGraph;
    QString menuBarGaugeType;
    QString iconSubItemsChanged;
    // Asks for the sensor pop-up to be rebuilt.
    QString needToUpdatePopUp;
    // The modelData entry of the sensor the menu bar shows.
    QString selectedEntry;
    // The pop-up item the model follows while nothing is chosen.
    QString defaultChoice;
    // The menu-bar text cell that hides the text.
    qint64 textHiddenTag = 0;
    // Sub-items mask used before any is stored.
    qint64 defaultSubItems = 0;
    // Whether an empty record (no reply yet) still adds a point to the history.
    bool historyWhileEmpty = false;
    // Whether a sensor without a maximum (a fan whose driver gives none) is
    // graphed by its reading, scaled to the readings shown, instead of a
    // percentage that would always be 0.
    bool graphReadingWithoutMaximum = false;
  };
  // The sub-items mask: bit 1 text, 2 gauge, 4 name.
  static constexpr qint64 kSubItemText = 1;
  static constexpr qint64 kSubItemGauge = 2;
  static constexpr qint64 kSubItemName = 4;

  explicit VKMSensorViewController(Keys keys);
  ~VKMSensorViewController() override;

  void registerNotification() override;
  // Reads every shared setting and announces it, so loading configures every view.
  void loadPreferences() override;
  void updateViews() override;
  // What the model's empty modelData means (the helper answered with no
  // readings), for the panels' prompt; the module controller sets it before
  // each view update.
  void setHelperAnsweredWithNone(bool answered) { helperAnsweredWithNone_ = answered; }

  // Announces the control's value: the gauge type, menu-bar text or graph;
  // nothing for other controls.
  Q_INVOKABLE virtual void preferenceChanged(QObject* control);
  // The sub-items mask the controls give, announced and returned.
  Q_INVOKABLE qint64 selectSubItemsDisplayed(QObject* sender = nullptr);
  // Rebuilds the sensor pop-up from popUpItems() and selects the chosen
  // sensor (the default choice while nothing is chosen). A refresh rebuilds
  // it too while it shows, when the sensors have changed.
  void updatePopUpSelected();

  // Actions of the settings pane.
  Q_INVOKABLE void actionChangeFansForMenuBar(QObject* sender = nullptr);
  Q_INVOKABLE void actionMatrixButtonMenuBarText(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowLabel3Letters(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowGauge(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowGraph(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectGaugeType(QObject* sender = nullptr);

  // The shared controls, as the nib makes them.
  struct Controls {
    tv::PopUpButton* sensors = nullptr;
    tv::Matrix* text = nullptr;
    tv::Button* name = nullptr;
    tv::Button* gauge = nullptr;
    tv::PopUpButton* gaugeType = nullptr;
    tv::Button* graph = nullptr;
  };
  // Takes the controls as outlets and calls the actions above when the user
  // changes them.
  void takeSharedControls(const Controls& controls);

  // Outlets.
  QPointer<tv::PopUpButton> popBtnDiskToDisplayInMenuBar;
  QPointer<tv::Matrix> matrixButtonMenuBarText;
  QPointer<tv::Button> showModuleName;
  QPointer<tv::Button> showGauge;
  QPointer<tv::PopUpButton> popupGaugeType;
  QPointer<tv::Button> btnShowGraph;
  QPointer<VKMGraphArrays> grapharrayobj;

 protected:
  const Keys& keys() const { return keys_; }
  QString selectedForMenuBar() const { return selectedForMenuBar_; }
  // Stores the choice and, when it changed, calls selectedForMenuBarDidChange.
  void setSelectedForMenuBar(const QString& key);
  // Emits the module's own change signal (the property the model binds to).
  virtual void selectedForMenuBarDidChange(const QString& key) = 0;
  // The pop-up's items in order: title and the sensor key it stands for.
  virtual std::vector<std::pair<QString, QString>> popUpItems() const = 0;
  static void post(const QString& name, qint64 value);

 private:
  Keys keys_;
  QString selectedForMenuBar_;
  QStringList popUpDataKeys_;  // modelData's keys at the pop-up's last rebuild
  bool graphingReadings_ = false;  // the history holds readings, not percentages
  bool helperAnsweredWithNone_ = false;
};
