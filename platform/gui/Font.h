#pragma once
// The system font by weight and size. Sizes are in points (logical pixels);
// weights are the platform's scale from -1 (lightest) through 0 (regular) to 1
// (heaviest), mapped onto Qt's 100..900 weights.
#include <QFont>

namespace tv {

namespace fontWeight {
inline constexpr double UltraLight = -0.8;
inline constexpr double Thin = -0.6;
inline constexpr double Light = -0.4;
inline constexpr double Regular = 0.0;
inline constexpr double Medium = 0.23;
inline constexpr double Semibold = 0.3;
inline constexpr double Bold = 0.4;
inline constexpr double Heavy = 0.56;
inline constexpr double Black = 0.62;
}  // namespace fontWeight

QFont systemFont(double weight, double size);
// Qt's weight for a platform weight.
int qtFontWeight(double weight);

}  // namespace tv
