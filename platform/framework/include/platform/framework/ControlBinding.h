#pragma once
// Binding a dialog's window-wrapper members to its controls by id, from a table of rows.
#include <cstddef>

#include "platform/framework/Window.h"

namespace plat::framework {

// The id that stands for every row of a binding table.
constexpr UINT kAllControls = static_cast<UINT>(-1);

// T is the dialog; it derives from ControlBinding<T> and from a dialog base that holds its window.
template <class T>
class ControlBinding {
 public:
  struct Row {
    int id;
    Window T::*member;
  };

 protected:
  // For each row whose id is `id` (every row for kAllControls), in order: with toControls FALSE a
  // member without a window takes the dialog's child with that id (null when there is none); a member
  // that already has a window is left alone. With toControls TRUE there is nothing to carry back, so
  // the rows do nothing. Always TRUE: a missing control is no failure.
  template <std::size_t N>
  BOOL BindRows(const Row (&rows)[N], BOOL toControls, UINT id) {
    T& dialog = *static_cast<T*>(this);
    for (const Row& row : rows) {
      if (id != kAllControls && static_cast<UINT>(row.id) != id) {
        continue;
      }
      if (toControls) {
        continue;
      }
      Window& member = dialog.*row.member;
      if (!member.HasWindow()) {
        member.Attach(dialog.GetDlgItem(row.id));
      }
    }
    return TRUE;
  }
};

}  // namespace plat::framework
