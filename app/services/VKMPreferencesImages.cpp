/*
 * Looks up small SVG pictures by name and returns them as tv::Image values. The drawings sit in
 * one table that is filled on first use; imageNamed finds the entry and passes its bytes to
 * fromSvgData on each call, so the table holds SVG text, not finished images. A name that is not
 * in the table gives a default-constructed image.
 */
#include "app/services/VKMPreferencesImages.h"

#include "app/AppIconSvg.h"

#include <QHash>

namespace VKMPreferencesImages {
namespace {

// Puts shape elements into the 24 by 24 frame the pictograms share, so a body must keep within 0
// to 24, stroke included: a circle at 12 with radius 8.5 and stroke 1.8 reaches 12 + 8.5 + 0.9 =
// 21.4. The body is inserted unescaped and has to be well-formed SVG.
QByteArray pictogram(const char* body) {
  // Starting from a QByteArray makes + concatenate; two plain C strings cannot be added.
  return QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24'>") + body +
         "</svg>";
}

const QHash<QString, QByteArray>& table() {
  // Built once, on the first call, and kept until the program ends, which is why a reference can
  // be returned. Keys are case-sensitive, and of two entries with the same key the later one wins.
  // AppIcon skips pictogram, so kAppIconSvg must be a complete SVG document itself.
  static const QHash<QString, QByteArray> svgs{
      // A gear.
      {QStringLiteral("picto_prefs_general_bs"),
       pictogram("<circle cx='12' cy='12' r='7' fill='none' stroke='black' stroke-width='2.4' stroke-dasharray='3.2 2.3'/>"
                 "<circle cx='12' cy='12' r='5.2' fill='none' stroke='black' stroke-width='1.8'/>"
                 "<circle cx='12' cy='12' r='1.8' fill='black'/>")},
      // A half-filled disc.
      {QStringLiteral("picto_prefs_appearance_bs"),
       pictogram("<circle cx='12' cy='12' r='8.5' fill='none' stroke='black' stroke-width='1.8'/>"
                 "<path d='M12 3.5 A8.5 8.5 0 0 0 12 20.5 Z' fill='black'/>")},
      // Four tiles.
      {QStringLiteral("picto_prefs_modules_bs"),
       pictogram("<rect x='3.5' y='3.5' width='7.5' height='7.5' rx='1.6' fill='black'/>"
                 "<rect x='13' y='3.5' width='7.5' height='7.5' rx='1.6' fill='none' stroke='black' stroke-width='1.6'/>"
                 "<rect x='3.5' y='13' width='7.5' height='7.5' rx='1.6' fill='none' stroke='black' stroke-width='1.6'/>"
                 "<rect x='13' y='13' width='7.5' height='7.5' rx='1.6' fill='black'/>")},
      // A bell.
      {QStringLiteral("picto_prefs_notifications_bs"),
       pictogram("<path d='M12 3.2 C8.2 3.2 6.6 6.2 6.6 9.4 V13.6 L4.6 17 H19.4 L17.4 13.6 V9.4 C17.4 6.2 15.8 3.2 12 3.2 Z'"
                 " fill='none' stroke='black' stroke-width='1.8' stroke-linejoin='round'/>"
                 "<path d='M9.6 19 A2.4 2.4 0 0 0 14.4 19 Z' fill='black'/>")},
      // A keyboard.
      {QStringLiteral("picto_prefs_utilities_bs"),
       pictogram("<rect x='2.5' y='6' width='19' height='12' rx='2' fill='none' stroke='black' stroke-width='1.8'/>"
                 "<rect x='5.5' y='9' width='2' height='2' fill='black'/><rect x='9' y='9' width='2' height='2' fill='black'/>"
                 "<rect x='12.5' y='9' width='2' height='2' fill='black'/><rect x='16' y='9' width='2' height='2' fill='black'/>"
                 "<rect x='7' y='13' width='10' height='2' fill='black'/>")},
      // A cloud.
      {QStringLiteral("picto_prefs_cloud_bs"),
       pictogram("<path d='M7 18.5 H17.5 A4 4 0 0 0 17.2 10.5 A5.6 5.6 0 0 0 6.6 9.6 A4.5 4.5 0 0 0 7 18.5 Z'"
                 " fill='none' stroke='black' stroke-width='1.8' stroke-linejoin='round'/>")},
      // A sensor chip.
      {QStringLiteral("picto_dummy"),
       pictogram("<rect x='6' y='6' width='12' height='12' rx='2' fill='none' stroke='black' stroke-width='1.8'/>"
                 "<path d='M9 3v3M12 3v3M15 3v3M9 18v3M12 18v3M15 18v3M3 9h3M3 12h3M3 15h3M18 9h3M18 12h3M18 15h3'"
                 " stroke='black' stroke-width='1.5'/><circle cx='12' cy='12' r='2' fill='black'/>")},
      // The application's icon: the vane over three bars on a rounded tile,
      // the same file the bundle and the desktop's icon theme get.
      {QStringLiteral("AppIcon"), QByteArray(kAppIconSvg)},
  };
  return svgs;
}

}  // namespace

tv::Image imageNamed(const QString& name) {
  const auto it = table().constFind(name);
  // The end check has to come first, since an end iterator must not be dereferenced.
  return it == table().cend() ? tv::Image() : tv::Image::fromSvgData(*it);
}

}  // namespace VKMPreferencesImages
