#include "RfkillWatch.h"

#include <glib-unix.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

namespace plat::bluetooth::bluez {

namespace {

GSource* attachFdSource(int fd, GSourceFunc callback, gpointer data, GMainContext* context) {
  GSource* source = g_unix_fd_source_new(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
  g_source_set_callback(source, callback, data, nullptr);
  g_source_attach(source, context);
  return source;
}

template <class Function>
GSourceFunc sourceFunc(Function function) {
  return reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(function));
}

// The folder of path and the name in it ("/dev/rfkill": "/dev", "rfkill").
std::pair<std::string, std::string> split(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return {".", path};
  }
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

RfkillWatch::RfkillWatch(std::function<void()> changed)
    : m_device(std::make_unique<rfkill::Device>(rfkill::Device::defaultPath())),
      m_changed(std::move(changed)),
      m_context(g_main_context_get_thread_default()) {
  follow();
}

RfkillWatch::~RfkillWatch() {
  stopWatchingDevice();
  stopWatchingFolder();
}

void RfkillWatch::follow() {
  if (m_device->present()) {
    stopWatchingFolder();
    // The records waiting since the open make it readable at once: they are read there, on this loop.
    m_source = attachFdSource(m_device->fd(), sourceFunc(&RfkillWatch::onReadable), this, m_context);
  } else if (!m_device->notRfkill()) {
    watchFolder();
  }
}

void RfkillWatch::watchFolder() {
  if (m_folderFd >= 0) {
    return;
  }
  m_folderFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_folderFd < 0) {
    return;
  }
  // Made (a device node, or a stand-in renamed into place) or its rights changed (a seat's ACL).
  const std::string folder = split(m_device->path()).first;
  if (inotify_add_watch(m_folderFd, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_ATTRIB) < 0) {
    ::close(m_folderFd);
    m_folderFd = -1;
    return;
  }
  m_folderSource = attachFdSource(m_folderFd, sourceFunc(&RfkillWatch::onFolderChanged), this, m_context);
  // It may have come between the failed open and the watch.
  if (m_device->reopen()) {
    follow();
    m_changed();
  }
}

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
  self->m_source = nullptr;
  self->m_changed();
  // A device that ended may be there again already (its node still in place); else it is waited for.
  if (self->m_device->reopen()) {
    self->follow();
    self->m_changed();
  } else {
    self->follow();
  }
  return G_SOURCE_REMOVE;
}

gboolean RfkillWatch::onFolderChanged(gint fd, GIOCondition, gpointer data) {
  RfkillWatch* self = static_cast<RfkillWatch*>(data);
  const std::string name = split(self->m_device->path()).second;
  bool ours = false;
  alignas(inotify_event) char buffer[4096];
  ssize_t got = 0;
  // Drained, a buffer at a time: a busy folder wakes us, and only our name makes us look further.
  while ((got = ::read(fd, buffer, sizeof(buffer))) > 0) {
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      ours = ours || (event->len > 0 && name == event->name) || (event->mask & IN_Q_OVERFLOW) != 0;
      at += sizeof(inotify_event) + event->len;
    }
  }
  if (!ours || !self->m_device->reopen()) {
    return G_SOURCE_CONTINUE;
  }
  // The source is this one: it is let go of here, and the dispatch ends with G_SOURCE_REMOVE.
  g_source_unref(self->m_folderSource);
  self->m_folderSource = nullptr;
  ::close(self->m_folderFd);
  self->m_folderFd = -1;
  self->follow();
  self->m_changed();
  return G_SOURCE_REMOVE;
}

void RfkillWatch::stopWatchingDevice() {
  if (m_source != nullptr) {
    g_source_destroy(m_source);
    g_source_unref(m_source);
    m_source = nullptr;
  }
}

void RfkillWatch::stopWatchingFolder() {
  if (m_folderSource != nullptr) {
    g_source_destroy(m_folderSource);
    g_source_unref(m_folderSource);
    m_folderSource = nullptr;
  }
  if (m_folderFd >= 0) {
    ::close(m_folderFd);
    m_folderFd = -1;
  }
}

}  // namespace plat::bluetooth::bluez
