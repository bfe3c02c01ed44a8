// The start-up check of the service slots: the program's and the game's
// installers leave no slot the game relies on with its stand-in, and a slot
// left empty stops the start with its name and code 1.
#include "game/service_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "actors/actor_services.h"
#include "actors/effector_services.h"
#include "actors/game_sound_services.h"
#include "game/game_main.h"
#include "game/saves.h"
#include "gamesound/gamesound.h"
#include "player/player_services.h"
#include "view/menu_services.h"
#include "view/view_services.h"

namespace {

using namespace tolmar;

// The slots as the program fills them before the game starts.
void install_as_the_program_does() {
  install_gamesound_services();
  install_game_slots();
}

class ServiceCheck : public ::testing::Test {
 protected:
  void TearDown() override {
    set_actor_services({});
    set_effector_services({});
    set_game_sound_services({});
    set_player_services({});
    set_view_services({});
    set_menu_services({});
    last_save_slot = -1;
  }
};

TEST_F(ServiceCheck, TheProgramsInstallersFillEverySlotTheGameReliesOn) {
  EXPECT_FALSE(unfilled_service_slots().empty()) << "nothing installed yet";
  install_as_the_program_does();
  EXPECT_EQ(unfilled_service_slots(), std::vector<std::string>{});
}

// A death after a save or load in a game of one opens the load menu: the
// actors see the game's own slot.
TEST_F(ServiceCheck, TheActorsSeeTheLastSaveSlotOfTheGame) {
  install_as_the_program_does();
  EXPECT_EQ(actor_services().last_save_slot(), -1);
  last_save_slot = 4;
  EXPECT_EQ(actor_services().last_save_slot(), 4);
}

TEST_F(ServiceCheck, ASlotOfEachRecordLeftEmptyIsNamed) {
  install_as_the_program_does();
  ActorServices actors = actor_services();
  actors.last_save_slot = nullptr;
  set_actor_services(actors);
  MenuServices menus = menu_services();
  menus.load_saved_game = nullptr;
  set_menu_services(menus);
  PlayerServices player = player_services();
  player.predicted_yaw = nullptr;
  set_player_services(player);
  EXPECT_EQ(unfilled_service_slots(), (std::vector<std::string>{"ActorServices.last_save_slot",
                                                                 "PlayerServices.predicted_yaw",
                                                                 "MenuServices.load_saved_game"}));
}

using ServiceCheckDeathTest = ServiceCheck;

TEST_F(ServiceCheckDeathTest, AnEmptySlotStopsTheStartWithItsNameAndCodeOne) {
  EXPECT_EXIT(
      {
        install_as_the_program_does();
        EffectorServices effectors = effector_services();
        effectors.toggle_force_fields = nullptr;
        set_effector_services(effectors);
        // The game prints to standard output; the check reads standard error.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        require_service_slots();
        std::exit(0);
      },
      testing::ExitedWithCode(1), "Service slot EffectorServices.toggle_force_fields is not filled.");
  EXPECT_EXIT(
      {
        install_as_the_program_does();
        require_service_slots();
        std::exit(7);
      },
      testing::ExitedWithCode(7), "");
}

}  // namespace
