// The principal class of a bundle that is no module: it does not answer
// statusbarView.
#include "platform/bundle/ClassRegistry.h"

#include <QObject>

class HostTestPlainPrincipal : public QObject {
  Q_OBJECT
 public:
  HostTestPlainPrincipal() = default;
};

TV_REGISTER_CLASS(HostTestPlainPrincipal)

#include "PlainPrincipal.moc"
