#pragma once
// Settings panes are laid out in points, as their nibs give the frames; the
// titles are measured only once the pane has its font. fitToContents widens
// every control whose title (or widest item) needs more room than its frame
// gives, moves what stands to its right along (in every row, so columns stay
// aligned), and widens the pane as far as that needs. Nothing shrinks, and a
// pane that fits is left as it is.
#include <QWidget>

namespace vkm::pane {

// The width a control needs to show its title whole at its font: check
// boxes, radio buttons and push buttons, pop-ups (their widest item),
// matrices (their widest cell) and labels; a colour well's swatch and button;
// 0 for anything else.
double requiredWidth(QWidget* control);

// Fits the pane's direct subviews (not a pane laid out by a QLayout).
void fitToContents(QWidget* pane);

}  // namespace vkm::pane
