/*
 * Builds the table that names each extension's regular and circle widgets, and finds a row in it
 * by module word. A helper derives the strings of a row from its two names, and the first row then
 * gets a circle text of its own. The table is built on first use and is static and const, so the
 * row pointers handed out stay valid.
 */
#include "widgets/shared/YRWidgetKinds.h"

namespace {

// An empty `circle` list leaves the circle kind and its description empty too. "mem" has a circle
// family, so it gives com.brantholm.vkm.mem and com.brantholm.vkm.mem.circle.
YRWidgetKinds row(const QString& word, const QString& shortName, QList<tv::WidgetFamily> regular,
                  QList<tv::WidgetFamily> circle, bool background = true) {
  const QString kind = QStringLiteral("com.brantholm.vkm.") + shortName;
  const QString description = QStringLiteral("Tally Vane %1 module.").arg(word);
  return YRWidgetKinds{word,
                       kind,
                       std::move(regular),
                       circle.isEmpty() ? QString() : kind + QStringLiteral(".circle"),
                       circle,
                       QStringLiteral("VKM ") + word,
                       description,
                       circle.isEmpty() ? QString() : description,
                       background};
}

}  // namespace

const std::vector<YRWidgetKinds>& YRWidgetKindsTable() {
  using F = tv::WidgetFamily;
  static const std::vector<YRWidgetKinds> table = [] {
    std::vector<YRWidgetKinds> t{
        row(QStringLiteral("Bluetooth"), QStringLiteral("bt2"), {F::Small, F::Medium, F::Large}, {F::Small, F::Medium}),
        row(QStringLiteral("Battery"), QStringLiteral("bat"), {F::Small, F::Medium}, {F::Small}),
        row(QStringLiteral("Temperature"), QStringLiteral("tmp"), {F::Small, F::Medium, F::Large}, {F::Small}),
        row(QStringLiteral("Disk"), QStringLiteral("disk"), {F::Small, F::Medium, F::Large}, {F::Small}),
        row(QStringLiteral("Network"), QStringLiteral("net"), {F::Small, F::Medium}, {}, false),
        row(QStringLiteral("Cpu"), QStringLiteral("cpu"), {F::Small, F::Medium}, {}),
        row(QStringLiteral("Memory"), QStringLiteral("mem"), {F::Small, F::Medium}, {F::Small}),
    };
    // Index 0 is the Bluetooth row, so that row has to stay first in the list above. Its regular
    // description keeps the common text.
    t[0].circleDescription = QStringLiteral(
        "Tally Vane Bluetooth module. While editing, click on the widget once to select the list of devices to be "
        "shown.");
    return t;
  }();
  return table;
}

const YRWidgetKinds* YRWidgetKindsFor(const QString& extension) {
  for (const YRWidgetKinds& k : YRWidgetKindsTable())
    if (k.extension == extension) return &k;
  return nullptr;
}
