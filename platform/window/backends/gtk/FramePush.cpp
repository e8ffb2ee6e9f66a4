#include "FramePush.h"

#include <utility>

namespace plat::window::gtk {

FramePush::FramePush(GtkWidget* window, std::function<void()> push) : m_window(window), m_push(std::move(push)) {}

FramePush::~FramePush() { cancel(); }

void FramePush::ask() {
  if (m_frame != 0) {
    return;
  }
  // Either one pushes and cancels the other. Neither exists while nothing is asked: an idle window has
  // no timer.
  m_frame = gtk_widget_add_tick_callback(m_window, onFrame, this, nullptr);
  m_late = g_timeout_add(static_cast<guint>(kLate.count()), onLate, this);
}

void FramePush::cancel() {
  if (m_frame != 0) {
    gtk_widget_remove_tick_callback(m_window, m_frame);
    m_frame = 0;
  }
  if (m_late != 0) {
    g_source_remove(m_late);
    m_late = 0;
  }
}

gboolean FramePush::onFrame(GtkWidget*, GdkFrameClock*, gpointer data) {
  auto* self = static_cast<FramePush*>(data);
  // This callback goes by its own return value.
  self->m_frame = 0;
  self->cancel();
  self->m_push();
  return G_SOURCE_REMOVE;
}

gboolean FramePush::onLate(gpointer data) {
  auto* self = static_cast<FramePush*>(data);
  self->m_late = 0;
  self->cancel();
  self->m_push();
  return G_SOURCE_REMOVE;
}

}  // namespace plat::window::gtk
