// A widget extension of fake widgets. Its descriptions tell what the process
// believes it is, so tests read the process's identity from --list.
#include "platform/core/Process.h"
#include "platform/widgetkit/WidgetHost.h"
#include "tests/widgetkit/FakeWidgets.h"

namespace {

QString identity() {
  return QStringLiteral("id=%1 point=%2 extension=%3")
      .arg(tv::process::mainBundleIdentifier(), tv::process::extensionPointIdentifier(),
           tv::process::kind() == tv::process::Kind::Extension ? QStringLiteral("yes") : QStringLiteral("no"));
}

}  // namespace

int main(int argc, char** argv) {
  return tv::widgetMain(argc, argv, [] {
    // One refresh count for both widgets, as both share one model.
    auto probe = std::make_shared<fakewidgets::Probe>();
    fakewidgets::Provider provider;
    provider.probe = probe;
    return std::make_unique<fakewidgets::Bundle>(std::vector<std::function<std::unique_ptr<tv::Widget>()>>{
        [provider] {
          auto w = fakewidgets::make("test.widget", {tv::WidgetFamily::Small, tv::WidgetFamily::Medium}, provider);
          w->setDescription(identity());
          return std::unique_ptr<tv::Widget>(std::move(w));
        },
        [provider] {
          auto w = fakewidgets::make("test.widget.circle", {tv::WidgetFamily::Small}, provider);
          w->setDescription(identity());
          return std::unique_ptr<tv::Widget>(std::move(w));
        }});
  });
}
