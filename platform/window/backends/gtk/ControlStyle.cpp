#include "ControlStyle.h"

#include "ControlText.h"
#include "TextScale.h"

namespace plat::window::gtk {
namespace {

// The face comes from resource data: keep it a single CSS string whatever it holds.
std::string cssString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n' || c == '\r' || c == '\f') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

GtkCssProvider* newControlStyle(const std::u16string& face, int pointSize) {
  std::string css;
  if (!face.empty() && pointSize >= 1) {
    css += "* { font-family: " + cssString(gtkControlText(face, false)) +
           "; font-size: " + cssPoints(desktopFontSize(pointSize)) + "; }\n";
  }
  // Themes size buttons for their own font; a template's button is as tall as its rectangle.
  css += "button { min-height: 0; min-width: 0; padding: 0 4px; }\n";
  css += "label { padding: 0; }\n";
  GtkCssProvider* style = gtk_css_provider_new();
  GError* error = nullptr;
  if (!gtk_css_provider_load_from_data(style, css.c_str(), -1, &error)) {
    // Only a face no CSS string can hold gets here; the theme's look is still usable.
    g_clear_error(&error);
    gtk_css_provider_load_from_data(style, "", -1, nullptr);
  }
  return style;
}

void applyControlStyle(GtkWidget* widget, GtkCssProvider* style) {
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(style),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace plat::window::gtk
