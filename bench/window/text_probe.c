/* A GTK module that tells every text a label is given: loaded through GTK_MODULES into Radiolet
 * and into the bare GTK label window alike, it writes one line per change of a GtkLabel's text to
 * the descriptor named by RADIOLET_TEXT_FD: the CLOCK_MONOTONIC time in nanoseconds, a space and
 * the text. Only labels on screen are followed. */
#include <gtk/gtk.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int text_fd = -1;

static long long now_ns(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

static void on_label(GObject *object, GParamSpec *pspec, gpointer data) {
  char line[256];
  int length;
  (void)pspec;
  (void)data;
  length = snprintf(line, sizeof line, "%lld %s\n", now_ns(), gtk_label_get_text(GTK_LABEL(object)));
  if (length > 0 && (size_t)length < sizeof line && write(text_fd, line, (size_t)length) != length) {
    perror("text probe");
  }
}

/* "notify" takes no emission hook: each label is followed from its realisation, which comes before
 * anything of it is on screen. */
static gboolean on_realize(GSignalInvocationHint *hint, guint count, const GValue *values, gpointer data) {
  GObject *object = g_value_get_object(&values[0]);
  (void)hint;
  (void)count;
  (void)data;
  if (GTK_IS_LABEL(object)) g_signal_connect(object, "notify::label", G_CALLBACK(on_label), NULL);
  return TRUE;
}

G_MODULE_EXPORT void gtk_module_init(gint *argc, gchar ***argv) {
  const char *fd = getenv("RADIOLET_TEXT_FD");
  (void)argc;
  (void)argv;
  if (!fd) return;
  text_fd = atoi(fd);
  g_type_class_ref(GTK_TYPE_WIDGET);
  g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, on_realize, NULL, NULL);
}
