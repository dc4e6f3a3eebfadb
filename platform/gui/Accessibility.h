#pragma once
// What assistive tools are told without the focus moving. Qt 6.4 has no
// announcement event, and its AT-SPI bridge passes no alert on; a screen
// reader (Orca) does present a notification as it shows. So an announcement
// is a short-lived notification object, named by its text, that shows once.
#include <QString>
#include <functional>

class QAccessibleEvent;
class QObject;

namespace tv::accessibility {

// Tells assistive tools `text` on behalf of `element` (the window it is
// about, which may go meanwhile). Nothing is made while no assistive tool
// listens, or for an empty text.
void postAnnouncement(QObject* element, const QString& text);

// Where announcements go instead of Qt's accessibility, which hands events
// on only while a platform bridge is active (tests have none); empty: Qt's.
void setAnnouncementSink(std::function<void(QAccessibleEvent*)> sink);

}  // namespace tv::accessibility
