/* The baseline of the storm benchmark: a GTK 3 window with one label that shows each line read
 * from standard input as it comes, written the plain GTK way (the text set as each line is read). */
#include <gtk/gtk.h>
#include <glib-unix.h>

#include <string.h>
#include <unistd.h>

static GtkWidget *label;
static char pending[4096];
static size_t held;

static gboolean on_input(gint fd, GIOCondition condition, gpointer data) {
  char *line;
  char *end;
  ssize_t n = read(fd, pending + held, sizeof pending - held - 1);
  (void)condition;
  (void)data;
  if (n <= 0) return G_SOURCE_REMOVE;
  held += (size_t)n;
  pending[held] = '\0';
  line = pending;
  while ((end = strchr(line, '\n')) != NULL) {
    *end = '\0';
    gtk_label_set_text(GTK_LABEL(label), line);
    line = end + 1;
  }
  held -= (size_t)(line - pending);
  memmove(pending, line, held);
  return G_SOURCE_CONTINUE;
}

int main(int argc, char **argv) {
  GtkWidget *window;
  gtk_init(&argc, &argv);
  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Labels");
  gtk_window_set_default_size(GTK_WINDOW(window), 184, 73);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  label = gtk_label_new("Bluetooth is enabled.");
  gtk_container_add(GTK_CONTAINER(window), label);
  g_unix_fd_add(0, G_IO_IN | G_IO_HUP, on_input, NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
