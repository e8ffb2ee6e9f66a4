#pragma once
// What a screen reader is told about a dialog beside what GTK tells it by itself: that the
// window is a dialog, and which text describes which button.
#include <gtk/gtk.h>

#include <string>

namespace plat::window::gtk {

// A dialog's window: the accessible role dialog, and the window type that tells the window
// manager (and a tiling one in particular) that it is a dialog. Call before it is realised.
void markAsDialog(GtkWidget* window);

// Ties the text that describes control to it both ways (described-by, description-for), as
// the relations a screen reader follows when it presents control.
void relateDescription(GtkWidget* control, GtkWidget* description);

// Sets the accessible description of control to text. A change is announced to screen
// readers, which speak it when control has the focus: that is how a changed state line
// beside a focused button is heard at all.
void setAccessibleDescription(GtkWidget* control, const std::string& text);

}  // namespace plat::window::gtk
