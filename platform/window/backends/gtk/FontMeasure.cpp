#include "FontMeasure.h"

#include <gtk/gtk.h>

#include "ControlText.h"
#include "TextScale.h"

namespace plat::window::gtk {
namespace {

// The face and size the desktop gives widgets that ask for nothing else.
PangoFontDescription* interfaceFont() {
  gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-font-name", &name, nullptr);
  PangoFontDescription* font = pango_font_description_from_string(name ? name : "Sans 10");
  g_free(name);
  return font;
}

}  // namespace

FontMetrics FontMeasure::measure(const std::u16string& face, int pointSize) {
  // The template's size at the desktop's text size: a cached measure stays right if that changes.
  const int size = face.empty() || pointSize < 1 ? 0 : desktopFontSize(pointSize);
  auto key = std::make_pair(face, size);
  auto found = m_cache.find(key);
  if (found != m_cache.end()) {
    return found->second;
  }

  PangoFontDescription* font = nullptr;
  if (face.empty() || pointSize < 1) {
    font = interfaceFont();
  } else {
    font = pango_font_description_new();
    pango_font_description_set_family(font, gtkControlText(face, false).c_str());
    pango_font_description_set_size(font, size);
  }

  // The screen's context carries its resolution and font options, as the widgets' do.
  PangoContext* context = gdk_pango_context_get();
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);

  PangoFontMetrics* metrics = pango_context_get_metrics(context, font, nullptr);
  FontMetrics result;
  result.averageCharWidth = (logical.width + 26 * PANGO_SCALE) / (52 * PANGO_SCALE);
  result.height = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics));
  pango_font_metrics_unref(metrics);
  g_object_unref(layout);
  g_object_unref(context);
  pango_font_description_free(font);

  m_cache.emplace(key, result);
  return result;
}

}  // namespace plat::window::gtk
