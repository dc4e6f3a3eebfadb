#pragma once
// VKM_BT2_Widget_Intent: chooses the devices of a Bluetooth circle widget
// instance. No edit sheet keeps the choice with the widget here, so the command
// offers the options the intent handler gives (the devices the widget last
// published) and stores the choice as the instance's intent.
//   list                          the options, numbered
//   choose [--instance NAME] N... the options numbered N, in that order (none:
//                                 an empty choice)
//   clear [--instance NAME]       no stored choice: the default devices
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace tv {
class WidgetCenter;
}

namespace btwidgetintent {

inline const QString kCircleKind = QStringLiteral("com.brantholm.vkm.bt2.circle");

// 0 done, 1 the choice could not be stored, 2 a wrong command line (nothing stored).
int run(const QStringList& args, QTextStream& out, QTextStream& err, tv::WidgetCenter& center);

}  // namespace btwidgetintent
