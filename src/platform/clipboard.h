#pragma once
// The system clipboard through the window system. Both need the video
// subsystem, which the window's event loop brings up.
#include <optional>
#include <string>

namespace tolmar {

// True when the window system took the text.
bool set_clipboard_text(const std::string& text);
// The clipboard's text; none when it holds no text or cannot be read.
std::optional<std::string> clipboard_text();

}  // namespace tolmar
