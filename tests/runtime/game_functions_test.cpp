/*
 * Checks the table that ties function numbers to configuration names in both directions, and the
 * separate lookup of analog axes by name. One test feeds each name back through the lookup, and
 * another pins each enumerator to its name through function_number, so a reordering on either side
 * shows up. The remaining tests fix the matching rules: letter case is ignored, the whole name has
 * to match, and an empty, null or unknown name gives -1.
 */
#include "runtime/game_functions.h"

#include <gtest/gtest.h>

#include <string>

namespace tolmar {
namespace {

TEST(GameFunctions, NamesAndNumbersBothWays) {
  for (int32_t f = 0; f < GAME_FUNCTION_COUNT; ++f) {
    const char* name = game_function_name(f);
    ASSERT_NE(name, nullptr) << f;
    // The round trip also proves that no two names are equal when case is ignored: a repeated name
    // could return only one of its two numbers.
    EXPECT_EQ(game_function_by_name(name), f) << name;
  }
  EXPECT_STREQ(game_function_name(0), "Move_Forward");
  EXPECT_STREQ(game_function_name(51), "Previous_Weapon");
  // Valid numbers run from 0 to 51, so -1 and 52 are the nearest ones outside.
  for (int32_t outside : {-1, 52, 63, 1000}) EXPECT_EQ(game_function_name(outside), nullptr) << outside;
}

// The code's names of the functions stand for the configuration's, one by one.
TEST(GameFunctions, TheCodesNamesAreTheConfigurationsInOrder) {
  using enum GameFunction;
  struct Case {
    GameFunction function;
    const char* name;
  };
  const Case cases[] = {
      {MOVE_FORWARD, "Move_Forward"}, {MOVE_BACKWARD, "Move_Backward"}, {TURN_LEFT, "Turn_Left"},
      {TURN_RIGHT, "Turn_Right"}, {STRAFE, "Strafe"}, {FIRE, "Fire"}, {OPEN, "Open"}, {RUN, "Run"},
      {AUTO_RUN, "AutoRun"}, {JUMP, "Jump"}, {CROUCH, "Crouch"}, {LOOK_UP, "Look_Up"}, {LOOK_DOWN, "Look_Down"},
      {LOOK_LEFT, "Look_Left"}, {LOOK_RIGHT, "Look_Right"}, {STRAFE_LEFT, "Strafe_Left"},
      {STRAFE_RIGHT, "Strafe_Right"}, {AIM_UP, "Aim_Up"}, {AIM_DOWN, "Aim_Down"}, {WEAPON_1, "Weapon_1"},
      {WEAPON_2, "Weapon_2"}, {WEAPON_3, "Weapon_3"}, {WEAPON_4, "Weapon_4"}, {WEAPON_5, "Weapon_5"},
      {WEAPON_6, "Weapon_6"}, {WEAPON_7, "Weapon_7"}, {WEAPON_8, "Weapon_8"}, {WEAPON_9, "Weapon_9"},
      {WEAPON_10, "Weapon_10"}, {INVENTORY, "Inventory"}, {INVENTORY_LEFT, "Inventory_Left"},
      {INVENTORY_RIGHT, "Inventory_Right"}, {HOLO_BRAX, "Holo_Brax"}, {JETPACK, "Jetpack"},
      {NIGHT_VISION, "NightVision"}, {MEDKIT, "MedKit"}, {TURN_AROUND, "TurnAround"},
      {SEND_MESSAGE, "SendMessage"}, {MAP, "Map"}, {SHRINK_SCREEN, "Shrink_Screen"},
      {ENLARGE_SCREEN, "Enlarge_Screen"}, {CENTER_VIEW, "Center_View"}, {HOLSTER_WEAPON, "Holster_Weapon"},
      {SHOW_OPPONENTS_WEAPON, "Show_Opponents_Weapon"}, {MAP_FOLLOW_MODE, "Map_Follow_Mode"},
      {SEE_COOP_VIEW, "See_Coop_View"}, {MOUSE_AIMING, "Mouse_Aiming"}, {TOGGLE_CROSSHAIR, "Toggle_Crosshair"},
      {STEROIDS, "Steroids"}, {QUICK_KICK, "Quick_Kick"}, {NEXT_WEAPON, "Next_Weapon"},
      {PREVIOUS_WEAPON, "Previous_Weapon"},
  };
  // Without this size check, a function added to the table but not to the list above would go
  // untested.
  ASSERT_EQ(std::size(cases), static_cast<size_t>(GAME_FUNCTION_COUNT));
  for (const Case& c : cases) EXPECT_STREQ(game_function_name(function_number(c.function)), c.name) << c.name;
  // Weapon numbers start at 1, not 0. The std::string on the right makes this a comparison of text
  // rather than of pointers.
  for (int32_t n = 1; n <= 10; ++n)
    EXPECT_EQ(game_function_name(function_number(weapon_function(n))), "Weapon_" + std::to_string(n));
}

TEST(GameFunctions, MatchingFoldsOnlyAsciiLettersOfWholeNames) {
  struct Case {
    const char* name;
    int32_t function;
  };
  // The rows giving -1 differ from a real name by one space, one letter too few or too many, or a
  // hyphen in place of the underscore.
  for (Case c : {Case{"fire", 5}, Case{"QUICK_KICK", 49}, Case{"next_weapon", 50}, Case{"Fire ", -1}, Case{" Fire", -1},
                 Case{"Fir", -1}, Case{"Firee", -1}, Case{"Move-Forward", -1}, Case{"", -1}, Case{nullptr, -1}})
    EXPECT_EQ(game_function_by_name(c.name), c.function) << (c.name ? c.name : "(null)");
}

TEST(GameFunctions, AnalogAxesByName) {
  struct Case {
    const char* name;
    int32_t axis;
  };
  // The axis numbers have a gap, 5 following 2, so a position in a packed list of names would not
  // do. The row "analog_move" shows that the beginning of a valid name is not enough.
  for (Case c : {Case{"analog_turning", 0}, Case{"Analog_Strafing", 1}, Case{"ANALOG_LOOKINGUPANDDOWN", 2},
                 Case{"analog_moving", 5}, Case{"analog_move", -1}, Case{"", -1}, Case{nullptr, -1}})
    EXPECT_EQ(analog_axis_by_name(c.name), c.axis) << (c.name ? c.name : "(null)");
}

}  // namespace
}  // namespace tolmar
