/*
 * Turns readability of the rfkill descriptor into calls of the owner's callback. The constructor
 * attaches a source to the thread's default context, and each wake has the device take in its
 * records until the device or this object goes.
 */
#include "RfkillWatch.h"

#include <glib-unix.h>

namespace plat::bluetooth::bluez {

RfkillWatch::RfkillWatch(std::function<void()> changed)
    : m_device(std::make_unique<rfkill::Device>(rfkill::Device::defaultPath())), m_changed(std::move(changed)) {
  if (!m_device->present()) {
    return;
  }
  m_source = g_unix_fd_source_new(m_device->fd(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
  // The source keeps a bare this, so the destructor has to destroy it first.
  g_source_set_callback(m_source, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(&RfkillWatch::onReadable)),
                        this, nullptr);
  g_source_attach(m_source, g_main_context_get_thread_default());
}

RfkillWatch::~RfkillWatch() { stopWatching(); }

gboolean RfkillWatch::onReadable(gint, GIOCondition, gpointer data) {
  RfkillWatch* self = static_cast<RfkillWatch*>(data);
  switch (self->m_device->readWaiting()) {
    case rfkill::Device::Read::Unchanged:
      return G_SOURCE_CONTINUE;
    case rfkill::Device::Read::Changed:
      self->m_changed();
      return G_SOURCE_CONTINUE;
    case rfkill::Device::Read::Gone:
      break;
  }
  // The descriptor is closed: the source must not outlive it by one more dispatch.
  g_source_unref(self->m_source);
  // Null keeps stopWatching from a second unref; G_SOURCE_REMOVE drops the context's own
  // reference.
  self->m_source = nullptr;
  self->m_changed();
  return G_SOURCE_REMOVE;
}

void RfkillWatch::stopWatching() {
  if (m_source != nullptr) {
    g_source_destroy(m_source);
    g_source_unref(m_source);
    m_source = nullptr;
  }
}

}  // namespace plat::bluetooth::bluez
