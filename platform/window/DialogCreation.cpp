/*
 * Builds a dialog's windows in both the window table and the backend, and takes them out of both
 * again. createDialog checks the classes, then adds the dialog and each control to the table and
 * hands each to makeKnown, which has the backend create it and marks it created. That mark tells
 * removeDialog which windows the backend has to destroy, so one function clears up finished and
 * half-made dialogs alike.
 */
#include "DialogCreation.h"

#include <optional>

#include "DialogInput.h"
#include "DialogUnits.h"
#include "PostedQueue.h"
#include "WindowTable.h"

namespace plat::window {
namespace {

// Only name is folded, and only A to Z, so ascii must be given in lower case. "BUTTON" matches
// "button"; "butt" fails when name runs out, and "buttons" at the final length check.
bool sameNameAs(const std::u16string& name, const char* ascii) {
  std::size_t i = 0;
  for (; ascii[i]; ++i) {
    if (i >= name.size()) {
      return false;
    }
    char16_t c = name[i];
    if (c >= u'A' && c <= u'Z') {
      c = static_cast<char16_t>(c + 0x20);
    }
    if (c != static_cast<char16_t>(ascii[i])) {
      return false;
    }
  }
  return i == name.size();
}

// Buttons and statics are the classes the backends can show.
std::optional<Kind> controlKind(const NameOrOrdinal& windowClass) {
  if (windowClass.isOrdinal()) {
    if (windowClass.ordinal == DLG_CLASS_BUTTON) {
      return Kind::Button;
    }
    if (windowClass.ordinal == DLG_CLASS_STATIC) {
      return Kind::Static;
    }
  } else if (windowClass.isName()) {
    if (sameNameAs(windowClass.name, "button")) {
      return Kind::Button;
    }
    if (sameNameAs(windowClass.name, "static")) {
      return Kind::Static;
    }
  }
  return std::nullopt;
}

// An item's title: a string, or for an ordinal (a static's icon resource) nothing to show.
std::u16string itemText(const NameOrOrdinal& text) { return text.isName() ? text.name : std::u16string(); }

Rect offset(Rect r, int dx, int dy) { return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// The dialog's client area in screen coordinates: the template's position counts from the
// owner's client area, or from the screen's origin with DS_ABSALIGN or without an owner.
Rect dialogClient(const DialogTemplate& t, const DialogPlacement& placement) {
  Rect client = unitsToPixels(t.x, t.y, t.cx, t.cy, placement.font);
  if (t.style & DS_ABSALIGN) {
    return client;
  }
  // The owner's client area is kept in screen coordinates, so adding its corner is enough: an
  // owner at 300, 200 and a template position of 10, 20 pixels give 310, 220.
  std::optional<Window> owner = WindowTable::instance().copy(placement.owner);
  if (!owner) {
    return client;
  }
  return offset(client, owner->client.left, owner->client.top);
}

bool makeKnown(HWND handle, Backend& backend) {
  std::optional<Window> copy = WindowTable::instance().copy(handle);
  // The mark is set only once the backend has said yes; a refused window stays unmarked and is
  // later removed without a destroyWindow call.
  if (!copy || !backend.createWindow(viewOf(*copy), DialogInput::instance())) {
    return false;
  }
  WindowTable::instance().with(handle, [](Window& w) { w.created = true; });
  return true;
}

}  // namespace

HWND createDialog(const DialogTemplate& t, const DialogPlacement& placement, DLGPROC proc,
                  const std::shared_ptr<PostedQueue>& queue, Backend& backend, DWORD& error) {
  if (!t.windowClass.isNone()) {
    error = ERROR_CANNOT_FIND_WND_CLASS;
    return nullptr;
  }
  // All classes are checked before any window exists, so this failure leaves nothing to undo. It
  // also lets the second loop use controlKind's result without testing it.
  for (const DialogItem& item : t.items) {
    if (!controlKind(item.windowClass)) {
      error = ERROR_CANNOT_FIND_WND_CLASS;
      return nullptr;
    }
  }

  WindowTable& table = WindowTable::instance();
  Window dialog;
  dialog.kind = Kind::Dialog;
  // Shown once initialised, whatever the template says.
  dialog.style = t.style & ~static_cast<DWORD>(WS_VISIBLE);
  dialog.exStyle = t.exStyle;
  dialog.text = t.title;
  dialog.client = dialogClient(t, placement);
  // The frame is worked out from the client area, so client must be set first.
  dialog.rect = backend.frameForClient(dialog.client);
  dialog.owner = placement.owner;
  dialog.proc = proc;
  dialog.threadId = GetCurrentThreadId();
  dialog.queue = queue;
  dialog.fontFace = t.hasFont ? t.face : std::u16string();
  dialog.fontPointSize = t.hasFont ? t.pointSize : 0;
  HWND handle = table.add(dialog);
  if (!makeKnown(handle, backend)) {
    removeDialog(handle, backend);
    error = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }

  int defaultId = 0;
  for (const DialogItem& item : t.items) {
    Window control;
    control.kind = *controlKind(item.windowClass);
    control.id = static_cast<int>(item.id);
    control.style = item.style;
    control.exStyle = item.exStyle;
    control.text = itemText(item.text);
    control.rect = unitsToPixels(item.x, item.y, item.cx, item.cy, placement.font);
    control.parent = handle;
    control.threadId = dialog.threadId;
    control.queue = queue;
    control.fontFace = dialog.fontFace;
    control.fontPointSize = dialog.fontPointSize;
    // The mask leaves only the button type, so other style bits do not matter. The first default
    // button wins: with two of them, ids 5 and 7, defaultId stays 5.
    if (control.kind == Kind::Button && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && !defaultId) {
      defaultId = control.id;
    }
    HWND made = table.add(control);
    if (!makeKnown(made, backend)) {
      // If the third control is refused, the dialog and the first two controls are destroyed in
      // the backend, while the third only leaves the table.
      removeDialog(handle, backend);
      error = ERROR_NOT_ENOUGH_MEMORY;
      return nullptr;
    }
  }
  // The dialog went into the table before its items were read, so the id is written to its entry
  // there. It is 0 when no item is a default button.
  table.with(handle, [&](Window& w) { w.defaultId = defaultId; });
  return handle;
}

void removeDialog(HWND dialog, Backend& backend) {
  WindowTable& table = WindowTable::instance();
  std::optional<Window> made = table.copy(dialog);
  if (!made) {
    return;
  }
  for (HWND control : table.controls(dialog)) {
    // Copied before removal, because the queue and the created mark are still needed. The window
    // leaves the table before the backend destroys it, so input reported for it meanwhile fails
    // acceptsInput.
    std::optional<Window> c = table.copy(control);
    table.remove(control);
    if (c && c->queue) {
      c->queue->drop(control);
    }
    if (c && c->created) {
      backend.destroyWindow(control);
    }
  }
  table.remove(dialog);
  if (made->queue) {
    made->queue->drop(dialog);
  }
  if (made->created) {
    backend.destroyWindow(dialog);
  }
}

}  // namespace plat::window
