#pragma once
// Telling a desktop user why the program ends. Started from a desktop, the
// program's standard error is the log file, which nobody reads; so an error
// end and the information asked for on the command line also show in a
// message box. Main thread.
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/util.h"

namespace tolmar {

inline constexpr char MESSAGE_BOX_TITLE[] = "Brax Zolta 3D";

enum class BoxIcon : uint8_t { Error, Information };

// Shows the box and waits until it is closed; returns at once when there is
// no display to show it on.
void show_message_box(BoxIcon icon, const std::string& text);

enum class StderrKind : uint8_t { Terminal, Other };

// Whether an end's text needs a box besides standard error: not for an
// orderly end, not when standard error is a terminal (the user reads it
// there), and not under automation (TOLMAR_AUTOKEYS), whose driver reads the
// log instead of closing boxes.
bool end_wants_message_box(ProcessEnd end, StderrKind stderr_kind, bool automation);

// The text as the box shows it: without the blank lines and spaces around it.
std::string message_box_text(const std::string& text);

// The process-end notice that start-up installs with the runtime.
void show_end_message(ProcessEnd end, const std::string& text);

// A question the program waits on before play, asked in a box with Yes
// (Enter) and No (Escape, or closing the box) while the program's window is
// open and an end's text would be shown in a box: true for yes. None when
// the user reads the question where it was printed, or no box can be shown;
// the caller then waits for a typed answer.
std::optional<bool> ask_in_message_box(const std::string& question);

}  // namespace tolmar
