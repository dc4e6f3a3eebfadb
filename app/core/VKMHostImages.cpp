/*
 * Makes the host's pictograms from SVG text compiled into the program, so no image file has to be
 * found at run time. The text is set up once, on the first call, and each matching call creates an
 * image from it.
 */
#include "app/core/VKMHostImages.h"

namespace VKMHostImages {

tv::Image imageNamed(const QString& name) {
  // A vane over three rising bars, 20 by 16 points.
  static const QByteArray vkm =
      "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='16' viewBox='0 0 20 16'>"
      "<rect x='2' y='9' width='3.4' height='6' rx='0.8' fill='black'/>"
      "<rect x='8.3' y='6' width='3.4' height='9' rx='0.8' fill='black'/>"
      "<rect x='14.6' y='3' width='3.4' height='12' rx='0.8' fill='black'/>"
      "<path d='M1 6.5 L7.5 2.2 L11.5 4.4 L18.6 0.8' fill='none' stroke='black' stroke-width='1.4'"
      " stroke-linecap='round' stroke-linejoin='round'/></svg>";
  // Three dots in a ring, 16 by 16 points.
  static const QByteArray more =
      "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
      "<circle cx='8' cy='8' r='6.6' fill='none' stroke='black' stroke-width='1.2'/>"
      "<circle cx='5' cy='8' r='1.1' fill='black'/><circle cx='8' cy='8' r='1.1' fill='black'/>"
      "<circle cx='11' cy='8' r='1.1' fill='black'/></svg>";
  // The comparison is exact and case-sensitive. Any other name falls through to the null image,
  // for which VKMDefaultIconView gets an empty rectangle and draws nothing.
  if (name == QLatin1String("picto_vkm")) return tv::Image::fromSvgData(vkm);
  if (name == QLatin1String("picto_more")) return tv::Image::fromSvgData(more);
  return {};
}

}  // namespace VKMHostImages
