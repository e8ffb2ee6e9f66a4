// The baseline of the window benchmarks: the same two widgets as Radiolet's dialog (a label
// and a button in a fixed-size, non-resizable, centred window), written the plain GTK way.
// It gives itself what Radiolet gives itself: the font configuration read on a thread of its
// own while GTK opens the display, and Esc closing the window.
#include <fontconfig/fontconfig.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <thread>

namespace {

gboolean onKey(GtkWidget* window, GdkEventKey* event, gpointer) {
  if (event->keyval == GDK_KEY_Escape) {
    gtk_widget_destroy(window);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  std::thread fonts([] { FcInit(); });
  gtk_init(&argc, &argv);
  fonts.join();
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Radiolet");
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(window, "key-press-event", G_CALLBACK(onKey), nullptr);

  GtkWidget* fixed = gtk_fixed_new();
  gtk_widget_set_size_request(fixed, 184, 73);
  GtkWidget* label = gtk_label_new("Bluetooth is enabled.");
  gtk_widget_set_size_request(label, 128, 13);
  gtk_fixed_put(GTK_FIXED(fixed), label, 28, 11);
  GtkWidget* button = gtk_button_new_with_label("Disable");
  gtk_widget_set_size_request(button, 87, 22);
  gtk_fixed_put(GTK_FIXED(fixed), button, 49, 39);
  gtk_container_add(GTK_CONTAINER(window), fixed);

  gtk_widget_grab_focus(button);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
