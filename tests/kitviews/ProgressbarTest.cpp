/*
 * Checks level widths, colour choice and redraw requests of the plain, mini, battery and disk
 * bars, mostly by sampling pixels of their renderings. Progress values are percentages, while
 * alert and warning thresholds are fractions of 1. One flag compares the level with those
 * thresholds and takes its colours from the colour object; the other turns a low level red without
 * any thresholds. The disk bar takes its used and purgeable shares together through progressPart1,
 * which also decides whether to redraw.
 */
#include "common/kit/VKMBatteryBar.h"
#include "common/kit/VKMColor.h"
#include "common/kit/VKMMiniProgressbar.h"
#include "common/kit/VKMProgressbar.h"
#include "common/kit/VKMProgressbarDisk.h"
#include "platform/gui/Color.h"
#include "tests/kitviews/KitViewsSupport.h"

#include <gtest/gtest.h>

using kv::near;
using kv::pixelAt;

namespace {
const QColor kInner(0, 170, 0);
const QColor kWarning(255, 160, 0);
const QColor kAlert(220, 0, 0);
const QColor kPurgeable(120, 120, 255);

// The battery's low level as it appears with no track behind it, so alpha stays 0.9. Over a track
// of alpha 0.2 it would come out at 0.92, which is why the other bars get a looser check for red.
QColor red90() {
  QColor c = tv::systemColors::red();
  c.setAlphaF(0.9f);
  return c;
}

// Bars receive a pointer to these colours, so a test declares its Theme before the bar and the
// colours outlive it.
struct Theme {
  VKMColor colors;
  Theme() {
    colors.setWarningColor(kWarning);
    colors.setAlertColor(kAlert);
    colors.setWindowProgressbarPurgeableColor(kPurgeable);
  }
};
}  // namespace

TEST(Progressbar, LevelWidthIsTheCeilingOfItsShare) {
  struct Case {
    float value;
    double lastFilled;  // x of the last pixel column in the level colour, -1 for none
  };
  // On 100 points 50.2 percent is rounded up to 51 columns, the last at x 50, while exactly 50
  // ends at x 49. For 0 the column after -1 is column 0, which must already show the track.
  for (const Case& c : {Case{0, -1}, Case{50, 49}, Case{50.2f, 50}, Case{100, 99}}) {
    VKMProgressbar bar(QRectF(0, 0, 100, 8));
    bar.setInnerColor(kInner);
    bar.setProgressValue(c.value);
    const QImage img = kv::render(&bar);
    if (c.lastFilled >= 0) {
      EXPECT_TRUE(near(pixelAt(img, c.lastFilled, 4), kInner, 10)) << c.value;
    }
    if (c.lastFilled < 99) {
      // The faint track, black at alpha 0.2.
      const QColor track = pixelAt(img, c.lastFilled + 1, 4);
      EXPECT_TRUE(near(track, kv::rgba(0, 0, 0, 0.2), 3)) << c.value;
    }
  }
}

TEST(Progressbar, ThresholdsAreStrictlyGreater) {
  Theme theme;
  struct Case {
    float value;
    QColor expected;
  };
  // The values 90 and 70 sit exactly on the thresholds 0.9 and 0.7 and still get the lower colour.
  // Even the shortest level, 70, covers the pixel sampled at x 50.
  for (const Case& c : {Case{95, kAlert}, Case{90, kWarning}, Case{75, kWarning}, Case{70, kInner}}) {
    for (const bool disk : {false, true}) {
      std::unique_ptr<VKMProgressbar> bar(disk ? new VKMProgressbarDisk(QRectF(0, 0, 100, 8))
                                               : new VKMProgressbar(QRectF(0, 0, 100, 8)));
      bar->setColorObject(&theme.colors);
      bar->setIsProgressHasAlertAndWarningColor(true);
      bar->setAlertValue(0.9f);
      bar->setWarningValue(0.7f);
      bar->setInnerColor(kInner);
      // The disk bar gets its level through its own call; the 0 leaves out the purgeable part,
      // which would otherwise take the end of the level.
      if (disk)
        static_cast<VKMProgressbarDisk*>(bar.get())->progressPart1(c.value, 0);
      else
        bar->setProgressValue(c.value);
      EXPECT_EQ(bar->fillColor(), c.expected) << c.value << (disk ? " disk" : "");
      EXPECT_TRUE(near(pixelAt(kv::render(bar.get()), 50, 4), c.expected, 10)) << c.value;
    }
  }
}

TEST(Progressbar, AlertFlagWithoutThresholdsMeansRedBelowTenOrElevenForTheBattery) {
  struct Case {
    float value;
    bool red;
  };
  for (const Case& c : {Case{9.9f, true}, Case{10, false}}) {
    VKMProgressbar plain(QRectF(0, 0, 100, 8));
    VKMMiniProgressbar mini(QRectF(0, 0, 100, 8));
    for (QWidget* w : {static_cast<QWidget*>(&plain), static_cast<QWidget*>(&mini)}) {
      // Properties are set by name so that one loop serves both classes. Qt accepts an undeclared
      // name as a dynamic property, so a renamed one would show up only as a wrong colour below.
      w->setProperty("innerColor", kInner);
      w->setProperty("isProgressHasAlertColor", true);
      w->setProperty("progressValue", c.value);
      const QColor px = pixelAt(kv::render(w), 2, 4);
      // Red at 0.9 over the track at 0.2.
      EXPECT_TRUE(c.red ? px.red() > 180 && px.green() < 80 : near(px, kInner, 10))
          << c.value << " " << w->metaObject()->className();
    }
  }
  for (const Case& c : {Case{10.9f, true}, Case{11, false}}) {
    VKMBatteryBar battery(QRectF(0, 0, 20, 10));
    battery.setInnerColor(kInner);
    battery.setBorderColor(Qt::black);
    battery.setIsProgressHasAlertColor(true);
    battery.setProgressValue(c.value);
    // The level starts at x 2 and is at least 2 points wide for a small positive charge, so x 2.5
    // is inside it.
    const QColor px = pixelAt(kv::render(&battery), 2.5, 5);
    EXPECT_TRUE(near(px, c.red ? red90() : kInner, 12)) << c.value;
  }
}

TEST(BatteryBar, LevelWidthShowsASliverForSmallCharges) {
  struct Case {
    float value;
    float width;
  };
  // A full charge is 13 points wide. At 50 the share is 6.5 and the level 7; at 1 the share is
  // only 0.13, yet 2 points are shown.
  for (const Case& c : {Case{0, 0}, Case{-1, 0}, Case{1, 2}, Case{15, 2}, Case{50, 7}, Case{100, 13}}) {
    VKMBatteryBar battery(QRectF(0, 0, 20, 10));
    battery.setInnerColor(kInner);
    battery.setBorderColor(Qt::black);
    battery.setProgressValue(c.value);
    // For no charge or a negative one the width may come out below zero, which counts as 0 here.
    EXPECT_EQ(std::max(battery.levelWidth(), 0.0f), c.width) << c.value;
    const QImage img = kv::render(&battery);
    if (c.width > 0) {
      EXPECT_TRUE(near(pixelAt(img, 2 + c.width - 1, 5), kInner, 10)) << c.value;
    }
    // The column after the level must be blank, since this bar has no track. At 100 that is x 15,
    // a gap left inside the right edge.
    EXPECT_TRUE(kv::blank(pixelAt(img, 2 + c.width, 5))) << c.value;
  }
}

TEST(ProgressbarDisk, PurgeablePartEndsWhereTheUsedPartEnds) {
  Theme theme;
  VKMProgressbarDisk bar(QRectF(0, 0, 100, 8));
  bar.setColorObject(&theme.colors);
  bar.setInnerColor(kInner);
  // The purgeable 20 is part of the 60, not added to it: the inner colour runs to 40, the
  // purgeable colour from 40 to 60, then the track. The samples keep clear of the borders
  // themselves.
  bar.progressPart1(60, 20);
  QImage img = kv::render(&bar);
  EXPECT_TRUE(near(pixelAt(img, 38, 4), kInner, 10));
  EXPECT_TRUE(near(pixelAt(img, 41, 4), kPurgeable, 10));
  EXPECT_TRUE(near(pixelAt(img, 55, 4), kPurgeable, 10));
  EXPECT_TRUE(near(pixelAt(img, 61, 4), kv::rgba(0, 0, 0, 0.2), 3));

  bar.progressPart1(60, 0);
  img = kv::render(&bar);
  EXPECT_TRUE(near(pixelAt(img, 55, 4), kInner, 10)) << "purgeable 0 draws no purgeable part";
}

TEST(Progressbar, RedrawRules) {
  kv::Counting<VKMProgressbar> plain;
  kv::Counting<VKMMiniProgressbar> mini;
  kv::Counting<VKMBatteryBar> battery;
  plain.setProgressValue(40);
  // The same value again must not ask for another redraw, so each counter stays at 1.
  plain.setProgressValue(40);
  mini.setProgressValue(40);
  mini.setProgressValue(40);
  battery.setProgressValue(40);
  battery.setProgressValue(40);
  EXPECT_EQ(plain.redraws, 1);
  EXPECT_EQ(mini.redraws, 1);
  EXPECT_EQ(battery.redraws, 1);
  plain.setIsProgressHasAlertAndWarningColor(true);
  plain.setAlertValue(0.9f);
  EXPECT_EQ(plain.redraws, 1) << "flags and thresholds only store";

  kv::Counting<VKMProgressbarDisk> disk;
  disk.setProgressValue(40);
  disk.setPurgeableValue(5);
  EXPECT_EQ(disk.redraws, 0) << "the single setters of the disk bar only store";
  // The single setters have already stored this pair, so progressPart1 sees no change and asks for
  // nothing. Changing one of the two values, 5 to 6, is enough for a redraw.
  disk.progressPart1(40, 5);
  EXPECT_EQ(disk.redraws, 0);
  disk.progressPart1(40, 6);
  EXPECT_EQ(disk.redraws, 1);
}
