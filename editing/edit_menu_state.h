// Enabled states of the Edit menu, as the shape editor works them out and the
// window's commands show them (the toolbar twins copy them).
#pragma once

namespace plumavo {

struct EditMenuState {
  bool Undo = false, Redo = false;
  bool Cut = false, Copy = false, Paste = false, Delete = false, Clear = false;
  bool SelectAll = false, SelectNone = false;
  friend bool operator==(const EditMenuState&, const EditMenuState&) = default;
};

}  // namespace plumavo
