#pragma once
// Typing a chat line in a network game and sending it: the line, then with
// more than two players the choice of who gets it. Main thread only.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t CHAT_TEXT_LENGTH = 30;

extern char chat_text[CHAT_TEXT_LENGTH + 1];
// -1 not chosen yet; 0..player_count - 1 that player only; player_count or
// more everybody; another negative value drops the message.
extern int32_t chat_recipient;

// One frame of the entry, while the local player's flow has the message
// entry bit.
void enter_chat_message();

}  // namespace tolmar
