#include "FrameExtents.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <poll.h>

#include <chrono>

namespace plat::window::gtk {
namespace {

// A window manager answers in a few milliseconds; one that does not answer at all costs the
// dialog no more than this before it is shown, centred on its client area as without a frame.
constexpr std::chrono::milliseconds kAnswerWithin{500};

bool readExtents(Display* x, Window window, Atom extents, FrameExtents& out) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status =
      XGetWindowProperty(x, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data);
  const bool found = status == Success && type == XA_CARDINAL && format == 32 && count == 4;
  if (found) {
    // Format 32 properties come as longs, whatever a long's size.
    const long* values = reinterpret_cast<const long*>(data);
    out = FrameExtents{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                       static_cast<int>(values[3])};
  }
  if (data) {
    XFree(data);
  }
  return found;
}

// A window like the dialog for the window manager: a dialog, of that fixed size, never mapped.
Window makeProbe(Display* x, int width, int height) {
  Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, 0, 0);
  XSelectInput(x, probe, PropertyChangeMask);
  Atom type = XInternAtom(x, "_NET_WM_WINDOW_TYPE", False);
  Atom dialog = XInternAtom(x, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(x, probe, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&dialog), 1);
  XSizeHints* hints = XAllocSizeHints();
  if (hints) {
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(x, probe, hints);
    XFree(hints);
  }
  return probe;
}

void askForExtents(Display* x, Window probe) {
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = probe;
  request.xclient.message_type = XInternAtom(x, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(x);
}

// Blocks on the display's connection until the probe's extents are set or the time is up.
bool awaitExtents(Display* x, Window probe, Atom extents, FrameExtents& out) {
  const auto deadline = std::chrono::steady_clock::now() + kAnswerWithin;
  for (;;) {
    XEvent event;
    // Takes only the probe's events, from the queue and from what the connection has: the
    // rest stays queued for GDK.
    while (XCheckTypedWindowEvent(x, probe, PropertyNotify, &event)) {
      if (event.xproperty.atom == extents && event.xproperty.state == PropertyNewValue) {
        return readExtents(x, probe, extents, out);
      }
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return readExtents(x, probe, extents, out);
    }
    pollfd connection{ConnectionNumber(x), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left.count()) + 1);
  }
}

}  // namespace

FrameExtents dialogFrameExtents(int width, int height) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display) || width < 1 || height < 1) {
    return FrameExtents{};
  }
  GdkScreen* screen = gdk_display_get_default_screen(display);
  // Without a window manager that takes the request, nobody would ever answer it.
  if (!gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS"))) {
    return FrameExtents{};
  }
  Display* x = gdk_x11_display_get_xdisplay(display);
  Atom extents = XInternAtom(x, "_NET_FRAME_EXTENTS", False);
  Window probe = makeProbe(x, width, height);
  askForExtents(x, probe);
  FrameExtents result;
  if (!awaitExtents(x, probe, extents, result)) {
    result = FrameExtents{};
  }
  XDestroyWindow(x, probe);
  XFlush(x);
  return result;
}

}  // namespace plat::window::gtk
