#pragma once
// How much larger or smaller than GTK's own default (10 points) the desktop sets its text
// (gtk-font-name): a template's font grows or shrinks with it, so that a dialog and its dialog
// units follow the desktop's text size as every other program's text does.

#include <string>

namespace plat::window::gtk {

// GTK's default interface font size, in points: the size at which a template's font is taken
// as written.
constexpr int kDefaultDesktopPoints = 10;

// pointSize (a template's, in points) at the desktop's text size now, in Pango units (1024 to
// the point): pointSize * desktop size / 10, rounded, at most 1000 points. A desktop font
// without a size leaves it as written.
int desktopFontSize(int pointSize);

// A size in Pango units as CSS writes it in points ("12.8pt"), the same in every locale.
std::string cssPoints(int pangoSize);

}  // namespace plat::window::gtk
