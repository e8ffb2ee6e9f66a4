#pragma once
// Icon pixels as the desktop takes them.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "window/Backend.h"

namespace plat::window::gtk {

// A new pixbuf (the caller owns the reference) with the image's pixels, straight alpha;
// null for an empty image or one with no pixels.
GdkPixbuf* newIconPixbuf(const IconImage& image);

}  // namespace plat::window::gtk
