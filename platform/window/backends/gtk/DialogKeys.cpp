/*
 * Maps a GDK key press to the virtual key the dialog handling acts on, folding keypad and other
 * variants together.
 */
#include "DialogKeys.h"

#include <gdk/gdkkeysyms.h>

#include "platform/window.h"

namespace plat::window::gtk {

int dialogKeyFor(guint keyval, GdkModifierType state) {
  // Shift and the lock keys are left out on purpose, so Shift+Tab or Enter with Caps Lock on still
  // counts.
  const guint chords = GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK | GDK_HYPER_MASK;
  if (state & chords) {
    return 0;
  }
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      return VK_RETURN;
    case GDK_KEY_Escape:
      return VK_ESCAPE;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      return VK_SPACE;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    // Shift+Tab commonly arrives as this key; it gives plain VK_TAB, so the direction must come
    // from the Shift state.
    case GDK_KEY_ISO_Left_Tab:
      return VK_TAB;
    default:
      return 0;
  }
}

}  // namespace plat::window::gtk
