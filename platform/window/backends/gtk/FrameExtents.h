#pragma once
// The size of the frame that the window manager will put around a dialog, asked before the
// dialog is shown, so that the frame (not the client area) can be placed where it is meant to be.
namespace plat::window::gtk {

// What the frame adds on each side, in pixels.
struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// The extents the window manager gives a dialog of width x height that cannot be resized
// (_NET_REQUEST_FRAME_EXTENTS on a probe window with the dialog's type and size limits, as
// X11 window managers answer it with _NET_FRAME_EXTENTS). All zero where nothing frames
// windows, where the window manager does not answer that request, or on Wayland, whose
// compositor places windows itself. Waits for the answer at most about half a second.
FrameExtents dialogFrameExtents(int width, int height);

}  // namespace plat::window::gtk
