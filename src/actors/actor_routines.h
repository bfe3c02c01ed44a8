#pragma once
// Puts the routines of this folder that answer slots of the actor services
// (spawning, damage, debris and glass, weapons, quotes) into those slots, so
// that the interpreter and the movers reach them. The game's start-up calls
// it after the services of the folders above are installed; slots this call
// does not touch keep what they hold.
namespace tolmar {

void install_actor_routines();

}  // namespace tolmar
