#pragma once
// Where the sample art leaves room for what the game draws over it, in the
// 320 x 200 units of the game's screen pictures (rectangles inclusive). The
// generator draws the pictures around these; the tests check the program's
// pictures against them.
namespace sampledata::layout {

struct Box {
  int x0, y0, x1, y1;
};

// The menu panel (picture 2456, the whole screen) is a plate inside a rim;
// every page, its title bar and its sliders stand on the plate.
inline constexpr Box MENU_PLATE = {4, 2, 315, 197};

// The status bar (picture 2462) from row 166 down, and the windows in it
// where the numbers, the weapon list, the item and the keys are drawn.
inline constexpr int STATUS_BAR_TOP = 166;
inline constexpr Box BAR_HEALTH = {18, 181, 45, 195};
inline constexpr Box BAR_ARMOR = {50, 181, 77, 195};
inline constexpr Box BAR_AMMO = {194, 181, 221, 195};
inline constexpr Box BAR_WEAPONS = {86, 177, 186, 197};
inline constexpr Box BAR_ITEM = {229, 177, 267, 198};
inline constexpr Box BAR_KEYS = {273, 180, 301, 196};
inline constexpr Box BAR_FIELDS[] = {BAR_HEALTH, BAR_ARMOR, BAR_AMMO, BAR_WEAPONS, BAR_ITEM, BAR_KEYS};
// The weapon list's field is parted into its three columns by one-pixel
// rules at these x, from row 178 to 196; the other rows and columns of a
// field but the keys' are plain.
inline constexpr int WEAPON_COLUMN_RULES[] = {124, 155};
inline constexpr int WEAPON_RULE_TOP = 178, WEAPON_RULE_BOTTOM = 196;

// The save picture (160 x 100, drawn turned at (101, 97)) and the frame the
// save and load pages lay around it, 5 pixels wide.
inline constexpr Box SAVE_PICTURE = {21, 47, 180, 146};
inline constexpr int PREVIEW_FRAME_WIDTH = 5;

}  // namespace sampledata::layout
