/*
 * Turns an icon's packed 32-bit pixels into a pixbuf by copying them row by row, so the result
 * keeps no pointer into the image.
 */
#include "IconPixbuf.h"

namespace plat::window::gtk {

GdkPixbuf* newIconPixbuf(const IconImage& image) {
  if (image.width <= 0 || image.height <= 0 || !image.argb) {
    return nullptr;
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height);
  if (!pixbuf) {
    return nullptr;
  }
  guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < image.height; ++y) {
    // Rows start a stride apart, which may exceed width * 4 because gdk-pixbuf can pad them; the
    // source rows are packed without gaps.
    guchar* out = rows + static_cast<std::size_t>(y) * stride;
    const std::uint32_t* in = image.argb + static_cast<std::size_t>(y) * image.width;
    for (int x = 0; x < image.width; ++x) {
      // Shifts read the value, not its bytes, so this holds on either byte order: 0x80FF2010 is
      // stored as FF, 20, 10, 80.
      std::uint32_t p = in[x];
      *out++ = static_cast<guchar>(p >> 16);
      *out++ = static_cast<guchar>(p >> 8);
      *out++ = static_cast<guchar>(p);
      *out++ = static_cast<guchar>(p >> 24);
    }
  }
  return pixbuf;
}

}  // namespace plat::window::gtk
