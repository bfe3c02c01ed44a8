#pragma once
// The in-game messages between the players of a network game: a type byte
// and its payload, at most 576 bytes, carried reliably and in order by the
// network layer, which names the sender. Every message from a peer is
// checked field by field before it is used and dropped when anything is out
// of range, or when its sender is no player of the chain or this machine.
// The start-of-game exchange of names, weapon order and aiming setting.
// Main thread only.
#include <cstdint>

namespace tolmar {

inline constexpr int32_t PACKET_BYTES = 576;

// Message types.
inline constexpr uint8_t MSG_RELAYED_INPUTS = 0;
inline constexpr uint8_t MSG_INPUT_TO_RELAY = 1;
inline constexpr uint8_t MSG_CHAT = 4;
inline constexpr uint8_t MSG_NEW_GAME = 5;
inline constexpr uint8_t MSG_PLAYER_NAME = 6;
inline constexpr uint8_t MSG_REMOTE_SOUND = 7;
inline constexpr uint8_t MSG_NEW_USER_MAP_GAME = 8;
inline constexpr uint8_t MSG_WEAPON_ORDER = 9;
inline constexpr uint8_t MSG_PLAYER_OPTION = 10;
inline constexpr uint8_t MSG_PEER_INPUT_FIRST = 16;
inline constexpr uint8_t MSG_PEER_INPUT = 17;
inline constexpr uint8_t MSG_LOAD_GAME = 126;
inline constexpr uint8_t MSG_LEAVING = 127;
inline constexpr uint8_t MSG_READY = 250;
inline constexpr uint8_t MSG_QUIT = 255;

// The version the player-name message carries.
inline constexpr uint8_t MESSAGE_VERSION = 116;
inline constexpr int32_t CHAT_LINE_BYTES = 82;

// The send buffer of the input messages.
extern uint8_t packet_buffer[PACKET_BYTES];
// The last chat text received (81 characters at most, zero-terminated).
extern char chat_line[CHAT_LINE_BYTES];

// Takes and handles every waiting message.
void receive_game_packets();
// The receive of the input sampler, nested inside the engine's loops: it
// stops at a message that starts a level, loads a game or ends it, and
// leaves that one for the next receive outside them, so that no new world
// is loaded in the middle of a tick.
void receive_game_packets_nested();
// Handles one message as it came from the sender.
void handle_game_packet(int16_t sender, const uint8_t* bytes, int32_t length);
// The names, weapon order and aiming setting sent to the others at start.
void exchange_player_info();

// Sends to one player, or to every chain player but this one.
void send_to_player(int16_t player, const uint8_t* bytes, int32_t length);
void send_to_other_players(const uint8_t* bytes, int32_t length);

// Whether the player is in the chain; the place of a player among those
// after the first (-1 when he is the first or none of them).
bool in_chain(int16_t player);
int32_t position_after_first(int16_t player);

}  // namespace tolmar
