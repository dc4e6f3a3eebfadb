#include "common/modules/VKMGenericPreferencesModuleview.h"
#include "platform/core/NotificationCenter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

// A settings pane asks its view controller to refresh what it lists when it is
// moved (or shown): which moves count is the pane's choice.
TEST(SettingsPane, PostsItsNotificationOnTheMovesItChose) {
  using Post = VKMGenericPreferencesModuleview::SuperviewPost;
  struct Case {
    const char* name;
    Post when;
    int placed, shownAgain, takenOut;  // posts counted after each step
  };
  const Case cases[] = {
      {"every move", Post::EveryMove, 1, 1, 2},
      {"when placed", Post::WhenPlaced, 1, 1, 1},
      {"when placed or shown", Post::WhenPlacedOrShown, 2, 3, 3},
  };
  const QString name = QStringLiteral("TestPaneNeedsAnUpdate");
  for (const Case& c : cases) {
    int posts = 0;
    QObject anchor;
    tv::NotificationCenter::defaultCenter().addObserver(&anchor, name, [&](const tv::Notification&) { ++posts; });
    QWidget window;
    window.show();
    VKMGenericPreferencesModuleview pane;
    pane.setSuperviewChangeNotification(name, c.when);
    pane.setParent(&window);
    pane.show();  // placed into a shown window: shown too
    EXPECT_EQ(posts, c.placed) << c.name;
    pane.hide();
    pane.show();
    EXPECT_EQ(posts, c.shownAgain) << c.name;
    pane.setParent(nullptr);
    EXPECT_EQ(posts, c.takenOut) << c.name;
  }
}
