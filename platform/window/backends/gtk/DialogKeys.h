#pragma once
// Which key presses belong to the dialog's own keyboard handling rather than to a widget.
#include <gdk/gdk.h>

namespace plat::window::gtk {

// The virtual key (Return, Escape, Space or Tab) that the core's dialog handling acts on for
// this key, or 0 for a key GTK keeps (letters, mnemonics, anything with Ctrl, Alt or Super).
int dialogKeyFor(guint keyval, GdkModifierType state);

}  // namespace plat::window::gtk
