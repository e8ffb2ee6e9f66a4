#include "GtkBackend.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "Accessibility.h"
#include "ControlStyle.h"
#include "ControlText.h"
#include "DesktopMetrics.h"
#include "DialogKeys.h"
#include "FrameExtents.h"
#include "FramePush.h"
#include "IconPixbuf.h"
#include "MainLoop.h"
#include "platform/styles.h"

namespace plat::window::gtk {

struct GtkBackend::Shown {
  GtkBackend* backend = nullptr;
  InputSink* input = nullptr;
  HWND handle = nullptr;
  HWND dialog = nullptr;  // the dialog itself, for a dialog
  Kind kind = Kind::Dialog;
  GtkWidget* widget = nullptr;               // a reference of ours
  GtkWidget* fixed = nullptr;                // a dialog's: where its controls sit
  GtkCssProvider* style = nullptr;           // a dialog's: its template's font, for its controls
  GdkPixbuf* icons[2] = {nullptr, nullptr};  // by IconSize
  // A dialog's: its default push button and its texts, which describe that button to a
  // screen reader (the line a dialog shows is what its one choice acts on).
  HWND defaultButton = nullptr;
  std::vector<HWND> statics;
  // A dialog's: hands its controls' new texts to GTK once per frame.
  std::unique_ptr<FramePush> frame;
  // The text still to be shown at the next frame.
  std::optional<WindowView> pendingText;

  static gboolean onKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer data);
  static gboolean onDelete(GtkWidget* widget, GdkEvent* event, gpointer data);
  static void onSetFocus(GtkWindow* window, GtkWidget* widget, gpointer data);
  static void onClicked(GtkButton* button, gpointer data);
};

namespace {

// Ties each widget we made to the window it shows, so that GTK's focus can be named to the core.
GQuark shownQuark() { return g_quark_from_static_string("radiolet-shown"); }

GtkBackend::Shown* shownOf(GtkWidget* widget) {
  return widget ? static_cast<GtkBackend::Shown*>(g_object_get_qdata(G_OBJECT(widget), shownQuark())) : nullptr;
}

float staticAlignment(DWORD style) {
  switch (style & SS_TYPEMASK) {
    case SS_CENTER:
      return 0.5f;
    case SS_RIGHT:
      return 1.0f;
    default:
      return 0.0f;
  }
}

GtkJustification staticJustification(DWORD style) {
  switch (style & SS_TYPEMASK) {
    case SS_CENTER:
      return GTK_JUSTIFY_CENTER;
    case SS_RIGHT:
      return GTK_JUSTIFY_RIGHT;
    default:
      return GTK_JUSTIFY_LEFT;
  }
}

}  // namespace

GtkBackend::GtkBackend() = default;

GtkBackend::~GtkBackend() {
  // Controls go before their dialogs, so that no widget is released twice.
  for (auto& [handle, shown] : m_shown) {
    if (shown->kind != Kind::Dialog) {
      release(*shown);
    }
  }
  for (auto& [handle, shown] : m_shown) {
    if (shown->kind == Kind::Dialog) {
      release(*shown);
    }
  }
}

const char* GtkBackend::name() const { return "gtk"; }

FontMetrics GtkBackend::fontMetrics(const std::u16string& face, int pointSize) {
  return m_fonts.measure(face, pointSize);
}

Rect GtkBackend::screen() { return desktopScreen(); }

Rect GtkBackend::workArea() { return desktopWorkArea(); }

int GtkBackend::systemMetric(int index) { return desktopMetric(index); }

Rect GtkBackend::frameForClient(const Rect& client) {
  // The caption and borders belong to the window manager, which says how large they will be
  // when asked; without one (or on Wayland) the frame is the client area.
  const FrameExtents frame = dialogFrameExtents(client.width(), client.height());
  return Rect{client.left - frame.left, client.top - frame.top, client.right + frame.right,
              client.bottom + frame.bottom};
}

bool GtkBackend::createWindow(const WindowView& view, InputSink& input) {
  if (m_shown.count(view.handle)) {
    return false;
  }
  return view.kind == Kind::Dialog ? createDialog(view, input) : createControl(view, input);
}

bool GtkBackend::createDialog(const WindowView& view, InputSink& input) {
  auto shown = std::make_unique<Shown>();
  shown->backend = this;
  shown->input = &input;
  shown->handle = view.handle;
  shown->dialog = view.handle;
  shown->kind = Kind::Dialog;
  shown->widget = GTK_WIDGET(g_object_ref_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
  shown->fixed = gtk_fixed_new();
  shown->style = newControlStyle(view.fontFace, view.fontPointSize);

  GtkWindow* window = GTK_WINDOW(shown->widget);
  gtk_window_set_resizable(window, FALSE);
  markAsDialog(shown->widget);
  applyControlStyle(shown->widget, shown->style);
  gtk_container_add(GTK_CONTAINER(window), shown->fixed);
  gtk_widget_show(shown->fixed);
  if (Shown* owner = find(view.parent); owner && owner->kind == Kind::Dialog) {
    gtk_window_set_transient_for(window, GTK_WINDOW(owner->widget));
  }

  g_object_set_qdata(G_OBJECT(shown->widget), shownQuark(), shown.get());
  g_signal_connect(shown->widget, "key-press-event", G_CALLBACK(Shown::onKeyPress), shown.get());
  g_signal_connect(shown->widget, "delete-event", G_CALLBACK(Shown::onDelete), shown.get());
  g_signal_connect_after(shown->widget, "set-focus", G_CALLBACK(Shown::onSetFocus), shown.get());

  showText(*shown, view);
  place(*shown, view);
  gtk_widget_set_visible(shown->widget, view.visible);
  const HWND handle = view.handle;
  shown->frame = std::make_unique<FramePush>(shown->widget, [this, handle] { showPendingTexts(handle); });
  m_shown.emplace(view.handle, std::move(shown));
  return true;
}

bool GtkBackend::createControl(const WindowView& view, InputSink& input) {
  Shown* dialog = find(view.parent);
  if (!dialog || dialog->kind != Kind::Dialog) {
    return false;
  }

  auto shown = std::make_unique<Shown>();
  shown->backend = this;
  shown->input = &input;
  shown->handle = view.handle;
  shown->dialog = dialog->handle;
  shown->kind = view.kind;
  if (view.kind == Kind::Button) {
    shown->widget = GTK_WIDGET(g_object_ref_sink(gtk_button_new()));
    gtk_button_set_use_underline(GTK_BUTTON(shown->widget), TRUE);
    g_signal_connect(shown->widget, "clicked", G_CALLBACK(Shown::onClicked), shown.get());
  } else {
    GtkWidget* label = GTK_WIDGET(g_object_ref_sink(gtk_label_new(nullptr)));
    gtk_label_set_xalign(GTK_LABEL(label), staticAlignment(view.style));
    gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_justify(GTK_LABEL(label), staticJustification(view.style));
    // A text static wraps at word boundaries inside its rectangle, as the platform's does.
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    shown->widget = label;
  }
  applyControlStyle(shown->widget, dialog->style);
  g_object_set_qdata(G_OBJECT(shown->widget), shownQuark(), shown.get());
  showText(*shown, view);
  gtk_fixed_put(GTK_FIXED(dialog->fixed), shown->widget, view.rect.left, view.rect.top);
  place(*shown, view);
  if (view.kind == Kind::Button && view.isDefault) {
    gtk_widget_set_can_default(shown->widget, TRUE);
    gtk_window_set_default(GTK_WINDOW(dialog->widget), shown->widget);
  }
  gtk_widget_set_visible(shown->widget, view.visible);
  Shown& made = *shown;
  m_shown.emplace(view.handle, std::move(shown));
  relateToDefaultButton(*dialog, made, view.kind == Kind::Button && view.isDefault);
  return true;
}

void GtkBackend::relateToDefaultButton(Shown& dialog, Shown& control, bool isDefault) {
  if (control.kind == Kind::Static) {
    dialog.statics.push_back(control.handle);
    if (Shown* button = find(dialog.defaultButton)) {
      relateDescription(button->widget, control.widget);
    }
  } else if (isDefault && !dialog.defaultButton) {
    dialog.defaultButton = control.handle;
    for (HWND text : dialog.statics) {
      if (Shown* label = find(text)) {
        relateDescription(control.widget, label->widget);
      }
    }
  }
  describeDefaultButton(dialog);
}

void GtkBackend::describeDefaultButton(Shown& dialog) {
  Shown* button = find(dialog.defaultButton);
  if (!button) {
    return;
  }
  std::string description;
  for (HWND text : dialog.statics) {
    Shown* label = find(text);
    const gchar* shownText = label ? gtk_label_get_text(GTK_LABEL(label->widget)) : nullptr;
    if (!shownText || !*shownText) {
      continue;
    }
    if (!description.empty()) {
      description += ' ';
    }
    description += shownText;
  }
  setAccessibleDescription(button->widget, description);
}

void GtkBackend::destroyWindow(HWND window) {
  Shown* shown = find(window);
  if (!shown) {
    return;
  }
  if (shown->kind == Kind::Dialog) {
    // The dialog's widgets go with it.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
      if (it->second->dialog == window && it->second->kind != Kind::Dialog) {
        release(*it->second);
        it = m_shown.erase(it);
      } else {
        ++it;
      }
    }
  } else if (Shown* dialog = find(shown->dialog)) {
    // A handle may name a new window later: no stale ties to it.
    auto& statics = dialog->statics;
    statics.erase(std::remove(statics.begin(), statics.end(), window), statics.end());
    if (dialog->defaultButton == window) {
      dialog->defaultButton = nullptr;
    }
  }
  release(*shown);
  m_shown.erase(window);
  // The process may end right after this: let the display see the window go now.
  gdk_display_flush(gdk_display_get_default());
}

void GtkBackend::windowChanged(const WindowView& view, Change what) {
  Shown* shown = find(view.handle);
  if (!shown) {
    return;
  }
  switch (what) {
    case Change::Text:
      showTextAtFrame(*shown, view);
      break;
    case Change::Rect:
      place(*shown, view);
      break;
    case Change::Visible:
      gtk_widget_set_visible(shown->widget, view.visible);
      break;
    case Change::Focus:
      focus(*shown);
      break;
    case Change::Icon:
      break;  // the pixels come through iconChanged
  }
}

void GtkBackend::iconChanged(HWND dialog, IconSize size, const IconImage& image) {
  Shown* shown = find(dialog);
  if (!shown || shown->kind != Kind::Dialog) {
    return;
  }
  GdkPixbuf*& slot = shown->icons[static_cast<int>(size)];
  g_clear_object(&slot);
  slot = newIconPixbuf(image);
  GList* list = nullptr;
  // The desktop picks the size it needs from the list; the big icon first, as the platform has it.
  for (GdkPixbuf* icon :
       {shown->icons[static_cast<int>(IconSize::Big)], shown->icons[static_cast<int>(IconSize::Small)]}) {
    if (icon) {
      list = g_list_append(list, icon);
    }
  }
  gtk_window_set_icon_list(GTK_WINDOW(shown->widget), list);
  g_list_free(list);
}

void GtkBackend::runLoop(LoopDriver& driver) { runMainLoop(driver); }

void GtkBackend::showTextAtFrame(Shown& shown, const WindowView& view) {
  Shown* dialog = find(shown.dialog);
  // Off the screen (being made, hidden) nobody sees a text set at once, and no frame may come soon.
  if (!dialog || !dialog->frame || !gtk_widget_get_mapped(dialog->widget)) {
    shown.pendingText.reset();
    showText(shown, view);
    return;
  }
  shown.pendingText = view;
  dialog->frame->ask();
}

void GtkBackend::showPendingTexts(HWND dialog) {
  for (auto& [handle, shown] : m_shown) {
    if (shown->dialog == dialog && shown->pendingText) {
      const WindowView view = std::move(*shown->pendingText);
      shown->pendingText.reset();
      showText(*shown, view);
    }
  }
}

void GtkBackend::showText(Shown& shown, const WindowView& view) {
  switch (shown.kind) {
    case Kind::Dialog:
      gtk_window_set_title(GTK_WINDOW(shown.widget), gtkControlText(view.text, false).c_str());
      break;
    case Kind::Button:
      gtk_button_set_label(GTK_BUTTON(shown.widget), gtkControlText(view.text, true).c_str());
      break;
    case Kind::Static:
      if (view.style & SS_NOPREFIX) {
        gtk_label_set_text(GTK_LABEL(shown.widget), gtkControlText(view.text, false).c_str());
      } else {
        gtk_label_set_text_with_mnemonic(GTK_LABEL(shown.widget), gtkControlText(view.text, true).c_str());
      }
      if (Shown* dialog = find(shown.dialog)) {
        describeDefaultButton(*dialog);
      }
      break;
  }
}

void GtkBackend::place(Shown& shown, const WindowView& view) {
  if (shown.kind == Kind::Dialog) {
    // Honoured on X11; a Wayland compositor places windows itself.
    gtk_window_move(GTK_WINDOW(shown.widget), view.rect.left, view.rect.top);
    gtk_widget_set_size_request(shown.fixed, view.client.width(), view.client.height());
    return;
  }
  Shown* dialog = find(shown.dialog);
  if (dialog) {
    gtk_fixed_move(GTK_FIXED(dialog->fixed), shown.widget, view.rect.left, view.rect.top);
  }
  gtk_widget_set_size_request(shown.widget, view.rect.width(), view.rect.height());
}

void GtkBackend::focus(Shown& shown) {
  m_movingFocus = true;
  if (shown.kind == Kind::Dialog) {
    gtk_window_set_focus(GTK_WINDOW(shown.widget), nullptr);
  } else {
    gtk_widget_grab_focus(shown.widget);
  }
  m_movingFocus = false;
}

void GtkBackend::release(Shown& shown) {
  if (!shown.widget) {
    return;
  }
  shown.frame.reset();
  g_signal_handlers_disconnect_by_data(shown.widget, &shown);
  g_object_set_qdata(G_OBJECT(shown.widget), shownQuark(), nullptr);
  gtk_widget_destroy(shown.widget);
  g_clear_object(&shown.widget);
  for (GdkPixbuf*& icon : shown.icons) {
    g_clear_object(&icon);
  }
  g_clear_object(&shown.style);
  shown.fixed = nullptr;
}

GtkBackend::Shown* GtkBackend::find(HWND window) {
  auto it = m_shown.find(window);
  return it == m_shown.end() ? nullptr : it->second.get();
}

// The dialog's own keys go to the core, which decides what they do (the default button,
// cancel, the focused button, the next tab stop); GTK must not act on them as well, or a
// press would count twice.
gboolean GtkBackend::Shown::onKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer data) {
  auto* dialog = static_cast<Shown*>(data);
  int key = dialogKeyFor(event->keyval, static_cast<GdkModifierType>(event->state));
  if (!key) {
    return FALSE;
  }
  Shown* focused = shownOf(gtk_window_get_focus(GTK_WINDOW(widget)));
  // The core may end the dialog and release this record before returning.
  dialog->input->keyPressed(focused ? focused->handle : dialog->handle, key);
  return TRUE;
}

gboolean GtkBackend::Shown::onDelete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* dialog = static_cast<Shown*>(data);
  // The window stays until the core destroys it: closing is the dialog's decision.
  dialog->input->closeRequested(dialog->handle);
  return TRUE;
}

void GtkBackend::Shown::onSetFocus(GtkWindow*, GtkWidget* widget, gpointer data) {
  auto* dialog = static_cast<Shown*>(data);
  Shown* focused = shownOf(widget);
  if (dialog->backend->m_movingFocus || !focused || focused == dialog) {
    return;
  }
  dialog->input->focusMoved(focused->handle);
}

void GtkBackend::Shown::onClicked(GtkButton*, gpointer data) {
  auto* button = static_cast<Shown*>(data);
  button->input->buttonClicked(button->handle);
}

}  // namespace plat::window::gtk
