#include "runtime/game_functions.h"

#include <gtest/gtest.h>

#include <string>

namespace tolmar {
namespace {

TEST(GameFunctions, NamesAndNumbersBothWays) {
  for (int32_t f = 0; f < GAME_FUNCTION_COUNT; ++f) {
    const char* name = game_function_name(f);
    ASSERT_NE(name, nullptr) << f;
    EXPECT_EQ(game_function_by_name(name), f) << name;
  }
  EXPECT_STREQ(game_function_name(0), "Move_Forward");
  EXPECT_STREQ(game_function_name(51), "Previous_Weapon");
  for (int32_t outside : {-1, 52, 63, 1000}) EXPECT_EQ(game_function_name(outside), nullptr) << outside;
}

TEST(GameFunctions, MatchingFoldsOnlyAsciiLettersOfWholeNames) {
  struct Case {
    const char* name;
    int32_t function;
  };
  for (Case c : {Case{"fire", 5}, Case{"QUICK_KICK", 49}, Case{"next_weapon", 50}, Case{"Fire ", -1}, Case{" Fire", -1},
                 Case{"Fir", -1}, Case{"Firee", -1}, Case{"Move-Forward", -1}, Case{"", -1}, Case{nullptr, -1}})
    EXPECT_EQ(game_function_by_name(c.name), c.function) << (c.name ? c.name : "(null)");
}

TEST(GameFunctions, AnalogAxesByName) {
  struct Case {
    const char* name;
    int32_t axis;
  };
  for (Case c : {Case{"analog_turning", 0}, Case{"Analog_Strafing", 1}, Case{"ANALOG_LOOKINGUPANDDOWN", 2},
                 Case{"analog_moving", 5}, Case{"analog_move", -1}, Case{"", -1}, Case{nullptr, -1}})
    EXPECT_EQ(analog_axis_by_name(c.name), c.axis) << (c.name ? c.name : "(null)");
}

}  // namespace
}  // namespace tolmar
