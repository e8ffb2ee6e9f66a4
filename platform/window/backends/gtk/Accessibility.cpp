/*
 * Gives GTK widgets the accessible role, relations and description of a dialog through their ATK
 * objects.
 */
#include "Accessibility.h"

namespace plat::window::gtk {

void markAsDialog(GtkWidget* window) {
  // The hint speaks to the window manager and the role to screen readers; neither implies the
  // other here.
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
  atk_object_set_role(gtk_widget_get_accessible(window), ATK_ROLE_DIALOG);
}

void relateDescription(GtkWidget* control, GtkWidget* description) {
  AtkObject* described = gtk_widget_get_accessible(control);
  AtkObject* describing = gtk_widget_get_accessible(description);
  // Each call records the relation on its first object alone, so both directions are added.
  atk_object_add_relationship(described, ATK_RELATION_DESCRIBED_BY, describing);
  atk_object_add_relationship(describing, ATK_RELATION_DESCRIPTION_FOR, described);
}

void setAccessibleDescription(GtkWidget* control, const std::string& text) {
  AtkObject* accessible = gtk_widget_get_accessible(control);
  const gchar* now = atk_object_get_description(accessible);
  // ATK announces every set, even of the same text; a screen reader would repeat itself.
  if (now && text == now) {
    return;
  }
  atk_object_set_description(accessible, text.c_str());
}

}  // namespace plat::window::gtk
