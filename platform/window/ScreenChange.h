#pragma once
// The backend's screen changed its size (a terminal resized): the thread's dialogs follow it.
namespace plat::window {

// Centres each shown dialog of this thread on the backend's work area again, as a dialog is
// centred at its start: the top-left corner kept on the area where the dialog is the larger.
void centreDialogsOnWorkArea();

}  // namespace plat::window
