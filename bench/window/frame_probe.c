/* A GTK module that marks the first frame of a process's first top-level window: loaded
 * through GTK_MODULES into Radiolet and into the bare GTK window alike, so that both are
 * timed the same way. Once that frame has been painted and the main loop has then found
 * nothing more to do (the window has settled), it writes one line to the descriptor named by
 * RADIOLET_FRAME_FD, the CLOCK_MONOTONIC times in nanoseconds of the frame and of the
 * settling, and closes it. */
#include <gtk/gtk.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static int frame_fd = -1;
static long long frame_ns;

static long long now_ns(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

/* Runs at the lowest priority: only once nothing else of the main loop is waiting. */
static gboolean on_settled(gpointer data) {
  char line[64];
  int length;
  (void)data;
  length = snprintf(line, sizeof line, "%lld %lld\n", frame_ns, now_ns());
  if (write(frame_fd, line, (size_t)length) != length) perror("frame probe");
  close(frame_fd);
  return G_SOURCE_REMOVE;
}

static void on_after_paint(GdkFrameClock *clock, gpointer data) {
  (void)data;
  frame_ns = now_ns();
  g_signal_handlers_disconnect_by_func(clock, G_CALLBACK(on_after_paint), NULL);
  g_idle_add_full(G_PRIORITY_LOW, on_settled, NULL, NULL);
}

/* The window's first draw: the frame clock's next after-paint ends that frame. */
static gboolean on_first_draw(GtkWidget *widget, cairo_t *cr, gpointer data) {
  GdkFrameClock *clock = gtk_widget_get_frame_clock(widget);
  (void)cr;
  (void)data;
  g_signal_handlers_disconnect_by_func(widget, G_CALLBACK(on_first_draw), NULL);
  if (clock) g_signal_connect_after(clock, "after-paint", G_CALLBACK(on_after_paint), NULL);
  return FALSE;
}

/* GTK emits "draw" only to widgets with a handler for it, and no emission hook sees the
 * others: the first top-level window to be realised gets one. */
static gboolean on_realize(GSignalInvocationHint *hint, guint count, const GValue *values, gpointer data) {
  GtkWidget *widget = g_value_get_object(&values[0]);
  (void)hint;
  (void)count;
  (void)data;
  if (!GTK_IS_WINDOW(widget)) return TRUE;
  g_signal_connect(widget, "draw", G_CALLBACK(on_first_draw), NULL);
  return FALSE;
}

G_MODULE_EXPORT void gtk_module_init(gint *argc, gchar ***argv) {
  const char *fd = getenv("RADIOLET_FRAME_FD");
  (void)argc;
  (void)argv;
  if (!fd) return;
  frame_fd = atoi(fd);
  /* Modules load before any widget exists: the class must be made for its signals to exist. */
  g_type_class_ref(GTK_TYPE_WIDGET);
  g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, on_realize, NULL, NULL);
}
