#pragma once
// The note that a finished internet game leaves for the next run: the
// message to show and the page (host or join) to show it on. The network
// layer's exit handler fills it; the relaunch at exit takes it.
#include <mutex>
#include <optional>
#include <string>

namespace tolmar {

struct RelaunchNote {
  std::string text;
  bool was_host = false;
};

// Holds nothing or one note; a newer note replaces one not yet taken. The
// network threads may still run at exit, hence the lock.
class RelaunchNoteSlot {
 public:
  void store(RelaunchNote note);
  // The note, leaving the slot empty.
  std::optional<RelaunchNote> take();

 private:
  std::mutex lock_;
  std::optional<RelaunchNote> note_;
};

extern RelaunchNoteSlot NET_RELAUNCH_NOTE;

}  // namespace tolmar
