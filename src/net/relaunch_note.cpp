/*
 * A mutex-guarded slot that passes one note from the network threads to the relaunch code.
 */
#include "net/relaunch_note.h"

#include <utility>

namespace tolmar {

RelaunchNoteSlot NET_RELAUNCH_NOTE;

void RelaunchNoteSlot::store(RelaunchNote note) {
  std::lock_guard<std::mutex> hold(lock_);
  note_ = std::move(note);
}

std::optional<RelaunchNote> RelaunchNoteSlot::take() {
  std::lock_guard<std::mutex> hold(lock_);
  std::optional<RelaunchNote> note = std::move(note_);
  // Moving from an optional leaves it engaged, so only this reset empties the slot.
  note_.reset();
  return note;
}

}  // namespace tolmar
