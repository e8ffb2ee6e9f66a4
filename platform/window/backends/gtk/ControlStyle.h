#pragma once
// The look a dialog's widgets take from its template: the template's font, and buttons
// compact enough to fit the rectangles that the template gives them in dialog units.
#include <gtk/gtk.h>

#include <string>

namespace plat::window::gtk {

// A new provider (the caller owns the reference) that sets face at pointSize, grown or shrunk
// with the desktop's text size as FontMeasure measures it, on the widgets it is added to; an
// empty face or a size below 1 point keeps the desktop's font.
GtkCssProvider* newControlStyle(const std::u16string& face, int pointSize);

// Gives widget the provider's rules, above the theme's.
void applyControlStyle(GtkWidget* widget, GtkCssProvider* style);

}  // namespace plat::window::gtk
