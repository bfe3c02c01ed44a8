/*
 * Decides whether a text needs a desktop box, trims it and shows it through SDL. The end notice
 * and the yes-or-no question share one test of standard error and automation, and both release the
 * pointer first, because SDL keeps the thread inside the call until the box is closed.
 */
#include "platform/message_box.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>

#include "platform/platform.h"

namespace tolmar {

namespace {

StderrKind stderr_kind() { return ::isatty(STDERR_FILENO) ? StderrKind::Terminal : StderrKind::Other; }

bool automation() { return std::getenv("TOLMAR_AUTOKEYS") != nullptr; }

}  // namespace

void show_message_box(BoxIcon icon, const std::string& text) {
  uint32_t flags = icon == BoxIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  (void)SDL_ShowSimpleMessageBox(flags, MESSAGE_BOX_TITLE, text.c_str(), nullptr);
}

bool end_wants_message_box(ProcessEnd end, StderrKind stderr_kind, bool automation) {
  return end != ProcessEnd::Orderly && stderr_kind == StderrKind::Other && !automation;
}

std::string message_box_text(const std::string& text) {
  constexpr char BLANKS[] = " \t\r\n";
  size_t first = text.find_first_not_of(BLANKS);
  if (first == std::string::npos) return {};
  // A non-blank exists here, so the second search succeeds too. For a newline, a space and "Hi",
  // first is 2 and the last index 3, which gives a length of 2.
  return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

void show_end_message(ProcessEnd end, const std::string& text) {
  if (!end_wants_message_box(end, stderr_kind(), automation())) return;
  std::string shown = message_box_text(text);
  if (shown.empty()) return;
  // A captured pointer would leave the box without a cursor.
  release_pointer();
  show_message_box(end == ProcessEnd::Error ? BoxIcon::Error : BoxIcon::Information, shown);
}

std::optional<bool> ask_in_message_box(const std::string& question) {
  // Without the program's window (a tool, a test) there is nobody at a desktop.
  if (!window_rect_text()) return std::nullopt;
  // Passing Error satisfies the test's first condition, so only standard error and automation
  // decide.
  if (!end_wants_message_box(ProcessEnd::Error, stderr_kind(), automation())) return std::nullopt;
  std::string text = message_box_text(question);
  constexpr int YES = 1, NO = 0;
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, YES, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, NO, "No"},
  };
  const SDL_MessageBoxData box = {SDL_MESSAGEBOX_WARNING, nullptr, MESSAGE_BOX_TITLE, text.c_str(),
                                  static_cast<int>(std::size(buttons)), buttons, nullptr};
  release_pointer();
  // Matches neither button, so a box closed without a choice compares unequal to YES.
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) return std::nullopt;
  // Closing the box answers no.
  return pressed == YES;
}

}  // namespace tolmar
