#pragma once
// The picture numbers the game's own code decides by: what a sprite of the
// picture is, named once here for the actors, the player and the game flow,
// and for the sample art that draws them. Pictures a map or the game script
// chooses for itself (textures, most animation frames) have no name here.
// A run of pictures is named by its first and last number.
#include <cstdint>

namespace tolmar {

// Markers: invisible sprites that set up or drive the level.
inline constexpr int16_t EFFECTOR_PICTURE = 1;  // sector effector, kind in its low tag
inline constexpr int16_t ACTIVATOR_PICTURE = 2;  // fires the activators of its tag
inline constexpr int16_t LIFT_PLATE_PICTURE = 3;  // floor-lift plate
inline constexpr int16_t LOCK_ACTIVATOR_PICTURE = 4;  // toggles its sector's lock
inline constexpr int16_t AMBIENT_SOUND_PICTURE = 5;  // sound spot: low tag the sound, high tag its range
inline constexpr int16_t LOCATOR_PICTURE = 6;  // track and route point
inline constexpr int16_t MASTER_SWITCH_PICTURE = 8;  // counts down, then sets off its tag
inline constexpr int16_t RESPAWN_TRIGGER_PICTURE = 9;  // high tag the picture it brings back
inline constexpr int16_t HIDDEN_MARKER_PICTURE = 13;
inline constexpr int16_t PIN_MARKER_PICTURE = 1020;  // keeps its place in its first temps
inline constexpr int16_t HURTING_OBJECT_PICTURE = 1069;
inline constexpr int16_t AFTERIMAGE_PICTURE = 4095;  // fading copy of its owner
inline constexpr int16_t SINGLE_PLAYER_OBJECT_PICTURE = 4900;
inline constexpr int16_t SINGLE_PLAYER_OBJECT_2_PICTURE = 4909;
inline constexpr int16_t SINGLE_PLAYER_OBJECT_3_PICTURE = 4912;

// Pick-ups and the player's things.
inline constexpr int16_t PIPEBOMB_PICTURE = 26;  // the bomb, its pick-up and its ammunition
inline constexpr int16_t SMALL_AMMO_PICTURE = 40;  // the one pick-up drawn at half size
inline constexpr int16_t MULTIPLAYER_PICKUP_PICTURE = 60;  // hidden outside cooperative play
inline constexpr int16_t SUPER_HEALTH_PICTURE = 100;  // may take health past the limit
inline constexpr int16_t PLAYER_PICTURE = 1405;  // player sprite and player start
inline constexpr int16_t WADING_PICTURE = 1420;  // a player's legs in shallow water
inline constexpr int16_t PLAYER_BODY_PICTURE = 1518;  // what is left of a player
inline constexpr int16_t TRIPBOMB_PICTURE = 2566;
inline constexpr int16_t TRIPBOMB_BEAM_PICTURE = 2567;

// Standing objects and props.
inline constexpr int16_t STRETCHED_COLUMN_PICTURE = 160;  // stretched from floor to ceiling
inline constexpr int16_t VIEWSCREEN_PICTURE = 499;  // shows a camera's view
inline constexpr int16_t SECOND_VIEWSCREEN_PICTURE = 502;
inline constexpr int16_t WALL_CHARGE_FIRST_PICTURE = 546;  // explosive wall sprites linked by high tag
inline constexpr int16_t WALL_CHARGE_LAST_PICTURE = 549;
inline constexpr int16_t BLOCKING_BREAKABLE_PICTURE = 551;
inline constexpr int16_t VASE_PICTURE = 554;
inline constexpr int16_t FOUNTAIN_PICTURE = 563;
inline constexpr int16_t POSTER_PICTURE = 568;
inline constexpr int16_t TOILET_PICTURE = 569;
inline constexpr int16_t SECOND_TOILET_PICTURE = 571;
inline constexpr int16_t SECOND_POSTER_PICTURE = 577;
inline constexpr int16_t MACHINE_PICTURE = 578;  // destructible machine; spins a ceiling
inline constexpr int16_t SECOND_MACHINE_PICTURE = 1088;
inline constexpr int16_t MACHINE_WRECK_PICTURE = 579;  // what is left of each machine
inline constexpr int16_t SECOND_MACHINE_WRECK_PICTURE = 1096;
inline constexpr int16_t MACHINE_PART_PICTURE = 580;  // hidden when its machine is destroyed
inline constexpr int16_t SECOND_MACHINE_PART_PICTURE = 1092;
inline constexpr int16_t BALL_POCKET_PICTURE = 903;  // swallows a rolling ball
inline constexpr int16_t SHOOTABLE_TARGET_PICTURE = 4359;  // flips when shot; groups by low tag
inline constexpr int16_t SECOND_SHOOTABLE_TARGET_PICTURE = 4361;
inline constexpr int16_t CAMERA_PICTURE = 621;  // security camera, five view frames
inline constexpr int16_t CAMERA_LAST_PICTURE = 625;
inline constexpr int16_t INVISIBLE_OBJECT_PICTURE = 662;
inline constexpr int16_t BEACON_PICTURE = 762;  // takes its high tag as its speed
inline constexpr int16_t ROLLING_BALL_PICTURE = 901;
inline constexpr int16_t SECOND_ROLLING_BALL_PICTURE = 902;
inline constexpr int16_t EXPLOSIVE_OBJECT_PICTURE = 916;  // linked by high tag, with pieces
inline constexpr int16_t SPIN_OFF_PICTURE = 921;  // spin-off of broken fountains and toilets
inline constexpr int16_t PROXIMITY_MINE_PICTURE = 940;
inline constexpr int16_t INERT_CABINET_PICTURE = 974;
inline constexpr int16_t SINGLE_PLAYER_TROPHY_PICTURE = 977;
inline constexpr int16_t FUSED_EXPLOSIVE_PICTURE = 1079;  // explosive with a fuse
inline constexpr int16_t CRANE_HOOK_PICTURE = 1221;  // the pole its hook hangs from
inline constexpr int16_t CRANE_PICTURE = 1222;  // idle; 1223 moving, 1224 gripping
inline constexpr int16_t CRANE_SHOWN_PICTURE = 1224;
inline constexpr int16_t CRANE_LAST_PICTURE = 1225;
inline constexpr int16_t EXPLOSIVE_BARREL_PICTURE = 1247;
inline constexpr int16_t STANDING_BEACON_PICTURE = 1255;
inline constexpr int16_t TUMBLING_PIECE_PICTURE = 1272;
inline constexpr int16_t STATUE_PICTURE = 1324;
inline constexpr int16_t HANGING_BURSTING_PICTURE = 1353;  // bursts into splats and pieces
inline constexpr int16_t CLEAN_COLUMN_PICTURE = 2300;  // floor-to-ceiling columns
inline constexpr int16_t STEEL_COLUMN_PICTURE = 2309;
inline constexpr int16_t GLOWING_OBJECT_PICTURE = 2333;
inline constexpr int16_t SMALL_BEACON_PICTURE = 2380;
inline constexpr int16_t CRATE_PICTURE = 3400;  // its debris carries pick-ups
inline constexpr int16_t ACTIVE_BEACON_PICTURE = 4893;
inline constexpr int16_t BURNING_OBJECT_PICTURE = 990;  // leaves a pool when burnt
inline constexpr int16_t DOUBLED_TAG_OBJECT_PICTURE = 1294;  // respawn-tag object of double strength

// Actors of the standing objects' list, set up by picture.
inline constexpr int16_t HOPPER_PICTURE = 675;
inline constexpr int16_t DANCING_ROBOT_PICTURE = 904;
inline constexpr int16_t POT_PLANT_PICTURE = 1026;
inline constexpr int16_t SLEEPER_PICTURE = 1062;
inline constexpr int16_t SPECIMEN_JAR_PICTURE = 1227;
inline constexpr int16_t SECOND_SPECIMEN_JAR_PICTURE = 1228;
inline constexpr int16_t THIRD_SPECIMEN_JAR_PICTURE = 1229;
inline constexpr int16_t FALLING_BREAKABLE_PICTURE = 1232;
inline constexpr int16_t GENERATOR_PICTURE = 1238;
inline constexpr int16_t SECOND_GENERATOR_PICTURE = 1240;
inline constexpr int16_t STONE_FIGURE_PICTURE = 1390;
inline constexpr int16_t HANGING_FALLER_FIRST_PICTURE = 4580;
inline constexpr int16_t HANGING_FALLER_LAST_PICTURE = 4582;

// Enemies.
inline constexpr int16_t CRITTER_PICTURE = 1267;  // wandering critter
inline constexpr int16_t RISING_CAPSULE_PICTURE = 1346;
inline constexpr int16_t SECOND_RISING_CAPSULE_PICTURE = 2491;
inline constexpr int16_t BRUTE_PICTURE = 1550;  // also what the shrinker makes of some
inline constexpr int16_t GRAVEL_MITE_PICTURE = 1680;
inline constexpr int16_t GRAVEL_MITE_2_PICTURE = 1681;
inline constexpr int16_t GRAVEL_MITE_HUSK_PICTURE = 1682;
inline constexpr int16_t GRAVEL_MITE_LYING_PICTURE = 1715;
inline constexpr int16_t GRAVEL_MITE_LEAPING_PICTURE = 1725;
inline constexpr int16_t GRAVEL_MITE_CURLED_PICTURE = 1741;
inline constexpr int16_t GRAVEL_MITE_CURLED_2_PICTURE = 1742;
inline constexpr int16_t GRAVEL_MITE_CURLED_3_PICTURE = 1744;
inline constexpr int16_t HEAVY_PICTURE = 1820;
inline constexpr int16_t HEAVY_POSTED_PICTURE = 1821;
inline constexpr int16_t SENTRY_PICTURE = 1880;
inline constexpr int16_t LAMP_HOUND_PICTURE = 1920;
inline constexpr int16_t LAMP_HOUND_POSTED_PICTURE = 1921;
inline constexpr int16_t PATROL_FLYER_PICTURE = 1960;
inline constexpr int16_t FLYER_WRECK_PICTURE = 2000;  // what a downed flyer leaves in its blast
inline constexpr int16_t SPOREHEAD_PICTURE = 2000;
inline constexpr int16_t BEAST_PICTURE = 2045;
inline constexpr int16_t WICK_STALKER_PICTURE = 2120;  // keeps out of water
inline constexpr int16_t WICK_SQUAT_PICTURE = 2150;
inline constexpr int16_t WICK_POSTED_PICTURE = 2160;
inline constexpr int16_t WICK_TALL_PICTURE = 2165;
inline constexpr int16_t FLOATING_EYE_PICTURE = 2360;
inline constexpr int16_t CRAWLER_PICTURE = 2370;  // face-latching crawler
inline constexpr int16_t CRAWLER_LAST_PICTURE = 2377;  // its frames and grown forms 2370..2377
inline constexpr int16_t CRAWLER_DROPPING_PICTURE = 2371;
inline constexpr int16_t CRAWLER_EATING_PICTURE = 2372;  // and 2373; frozen shows 2372
inline constexpr int16_t CRAWLER_SHRINKING_PICTURE = 2374;
inline constexpr int16_t CRAWLER_ON_FACE_PICTURE = 2375;  // biting: 2375..2377
inline constexpr int16_t CRAWLER_PIECE_PICTURE = 2408;  // its remains 2408..2411
inline constexpr int16_t ROBOT_PICTURE = 2420;
inline constexpr int16_t GIANT_MACHINE_PICTURE = 2630;
inline constexpr int16_t GIANT_BRUTE_PICTURE = 2710;
inline constexpr int16_t GIANT_HORNED_PICTURE = 2760;
inline constexpr int16_t GIANT_PICTURE = 4740;
inline constexpr int16_t GIANT_POSTED_PICTURE = 4741;
inline constexpr int16_t RED_SPLATTER_PICTURE = 4610;  // its wall splats are red

// Shots and what they leave.
inline constexpr int16_t FIREBALL_PICTURE = 1360;  // drawn 1360 + its shade / 2
inline constexpr int16_t TURRET_SHOT_PICTURE = 1625;
inline constexpr int16_t FREEZER_SHOT_PICTURE = 1641;
inline constexpr int16_t SHRINK_BLAST_PICTURE = 1646;  // the shrinker's shot and its blast
inline constexpr int16_t CHAIN_PICTURE = 1647;
inline constexpr int16_t BOUNCING_BOMB_PICTURE = 1650;
inline constexpr int16_t BLAST_PICTURE = 1670;  // a blast's hit, never drawn
inline constexpr int16_t KICK_PICTURE = 2521;  // the kick's hit, never drawn
inline constexpr int16_t CRUSH_PICTURE = 2595;  // the hit of a crush or a fall; enemy bullet
inline constexpr int16_t ROCKET_PICTURE = 2605;  // also the grown blast and the train's shot
inline constexpr int16_t SPIT_PICTURE = 1636;  // falls as it flies; splats a player's screen
inline constexpr int16_t CHAINGUN_SHOT_PICTURE = 2536;
inline constexpr int16_t SHRINKER_SHOT_PICTURE = 2556;  // flies as a shrink blast
inline constexpr int16_t TRIPBOMB_LASER_PICTURE = 2563;  // plants a tripbomb on the wall it meets
inline constexpr int16_t SHOTGUN_SHOT_PICTURE = 2613;
// Key-card pads: kicks and grower rays pass them by without a reaction.
inline constexpr int16_t ACCESS_PAD_PICTURE = 130;
inline constexpr int16_t SECOND_ACCESS_PAD_PICTURE = 170;
// Wall switches a bullet presses.
inline constexpr int16_t SHOT_SWITCH_PICTURES[] = {162, 163, 164, 165, 168, 169, 1111, 1112};
// Weapon pick-ups, by weapon 1..11.
inline constexpr int16_t WEAPON_PICKUP_PICTURES[] = {21, 28, 22, 23, 26, 25, 29, 27, 24, 26, 25};

// Effects.
inline constexpr int16_t FOOTPRINT_PICTURE = 550;  // with the steps 672..674
inline constexpr int16_t FOOTPRINT_STEP_FIRST_PICTURE = 672;
inline constexpr int16_t FOOTPRINT_STEP_LAST_PICTURE = 674;
inline constexpr int16_t FLICKER_LIGHT_FIRST_PICTURE = 634;  // lights their sector, steps 634..637
inline constexpr int16_t FLICKER_LIGHT_LAST_PICTURE = 637;
inline constexpr int16_t SECOND_FLICKER_LIGHT_FIRST_PICTURE = 4525;
inline constexpr int16_t SECOND_FLICKER_LIGHT_LAST_PICTURE = 4528;
inline constexpr int16_t DRIP_PICTURE = 660;
inline constexpr int16_t BUBBLE_PICTURE = 661;
inline constexpr int16_t BLINKING_LIGHT_PICTURE = 925;
inline constexpr int16_t SECOND_BLINKING_LIGHT_PICTURE = 926;
inline constexpr int16_t THIRD_BLINKING_LIGHT_PICTURE = 1007;
inline constexpr int16_t FOURTH_BLINKING_LIGHT_PICTURE = 1008;
inline constexpr int16_t FIFTH_BLINKING_LIGHT_PICTURE = 1009;
inline constexpr int16_t SIXTH_BLINKING_LIGHT_PICTURE = 1046;
inline constexpr int16_t BULLET_HOLE_PICTURE = 952;
inline constexpr int16_t GLASS_PICTURE = 1031;  // shards 1031..1033
inline constexpr int16_t BLOOD_POOL_PICTURE = 1226;
inline constexpr int16_t MONEY_PICTURE = 1233;
inline constexpr int16_t SPIN_OFF_PIECE_PICTURE = 1250;
inline constexpr int16_t TELEPORT_FLASH_PICTURE = 1261;
inline constexpr int16_t WATER_SPLASH_PICTURE = 1380;
inline constexpr int16_t SMOKE_PUFF_PICTURE = 1620;  // spawned higher than its parent
inline constexpr int16_t RESPAWN_FLASH_PICTURE = 1630;
inline constexpr int16_t SHRINKER_IMPACT_PICTURE = 1656;
inline constexpr int16_t EXPLOSION_PICTURE = 1890;
inline constexpr int16_t SCRIPTED_SPARK_PICTURE = 2200;
inline constexpr int16_t SCORCH_MARK_PICTURE = 2219;
inline constexpr int16_t SMALL_DEBRIS_PICTURE = 2250;  // drawn at a quarter of the size
inline constexpr int16_t FLAME_PICTURE = 2270;
inline constexpr int16_t BLOOD_PICTURE = 2286;  // splat and gib pieces 2286..2293
inline constexpr int16_t WALL_SPLAT_FIRST_PICTURE = 2296;
inline constexpr int16_t WALL_SPLAT_LAST_PICTURE = 2299;
inline constexpr int16_t SECOND_FLAME_PICTURE = 2310;
inline constexpr int16_t SPARK_PICTURE = 2329;
inline constexpr int16_t SCRAP_PICTURE = 2390;  // thrown scrap 2390..2405
inline constexpr int16_t PROP_SCRAP_PICTURE = 2400;  // scrap that carries a crate's pick-ups
inline constexpr int16_t SHELL_PICTURE = 2533;
inline constexpr int16_t BIG_SHELL_PICTURE = 2535;
inline constexpr int16_t SHELL_BURST_PICTURE = 2590;
inline constexpr int16_t RESPAWN_MARKER_PICTURE = 3190;  // then 3200 and 3210 as it ages
inline constexpr int16_t RESPAWN_MARKER_MIDDLE_PICTURE = 3200;
inline constexpr int16_t RESPAWN_MARKER_LAST_PICTURE = 3210;
inline constexpr int16_t CLEAR_POOL_PICTURE = 4389;  // a pool that does not hurt
inline constexpr int16_t MAIL_PICTURE = 4410;
inline constexpr int16_t PAPER_PICTURE = 4460;
inline constexpr int16_t LIGHTNING_STRIKE_PICTURE = 4890;
inline constexpr int16_t CHAIN_TIP_PICTURE = 1860;  // 1861 while the chain swings back

// Surfaces the actors look at.
inline constexpr int16_t SLIME_SURFACE_PICTURE = 200;
inline constexpr int16_t FORCE_FIELD_PICTURE = 230;  // the masked tile of a force field
inline constexpr int16_t FORCE_FIELD_WALL_PICTURE = 663;  // force field walls 663..665
inline constexpr int16_t FORCE_FIELD_WALL_LAST_PICTURE = 665;
inline constexpr int16_t STATIC_SCREEN_PICTURE = 268;  // a broken screen's static, 268..270
inline constexpr int16_t STATIC_SCREEN_LAST_PICTURE = 270;
inline constexpr int16_t FORCE_FIELD_SPRITE_PICTURE = 911;  // a sprite that hurts on touch
inline constexpr int16_t MIRROR_PICTURE = 560;
inline constexpr int16_t ELECTRIC_SURFACE_PICTURE = 859;  // a floor that shocks
inline constexpr int16_t LAVA_SURFACE_PICTURE = 1082;  // a floor that burns
inline constexpr int16_t HURTING_SURFACE_PICTURE = 4240;  // floor or ceiling that hurts without boots
inline constexpr int16_t QUIET_STEP_FIRST_PICTURE = 342;  // floors whose steps are heard, 342..343
inline constexpr int16_t QUIET_STEP_LAST_PICTURE = 343;

// Pictures the presentation draws in its own way.
inline constexpr int16_t SHRINKER_AMMO_PICTURE = 46;  // its shade pulses
inline constexpr int16_t TURNING_BREAKABLE_PICTURE = 680;  // drawn as its owner's picture by direction
inline constexpr int16_t BURNABLE_PICTURE = 908;
inline constexpr int16_t SECOND_BURNABLE_PICTURE = 910;
inline constexpr int16_t BANKING_FLYER_PICTURE = 1967;  // the patrol flyer's banking frames
inline constexpr int16_t SHRINKER_SPARK_PICTURE = 2448;  // four frames by the clock
inline constexpr int16_t RESPAWN_MARKER_SECOND_PICTURE = 3200;
inline constexpr int16_t RESPAWN_MARKER_THIRD_PICTURE = 3210;


// Pick-ups the computer players rate (with the pipebomb, small ammunition,
// shrinker ammunition, key card and super health pictures above).
inline constexpr int16_t PISTOL_PICKUP_PICTURE = 21;
inline constexpr int16_t CHAINGUN_PICKUP_PICTURE = 22;
inline constexpr int16_t RPG_PICKUP_PICTURE = 23;
inline constexpr int16_t FREEZER_PICKUP_PICTURE = 24;
inline constexpr int16_t SHRINKER_PICKUP_PICTURE = 25;
inline constexpr int16_t TRIPBOMB_PICKUP_PICTURE = 27;
inline constexpr int16_t SHOTGUN_PICKUP_PICTURE = 28;
inline constexpr int16_t DEVASTATOR_PICKUP_PICTURE = 29;
inline constexpr int16_t FREEZER_AMMO_PICTURE = 37;
inline constexpr int16_t CHAINGUN_AMMO_PICTURE = 41;
inline constexpr int16_t DEVASTATOR_AMMO_PICTURE = 42;
inline constexpr int16_t RPG_AMMO_PICTURE = 44;
inline constexpr int16_t PIPEBOMB_BOX_PICTURE = 47;
inline constexpr int16_t SHOTGUN_AMMO_PICTURE = 49;
inline constexpr int16_t SMALL_HEALTH_PICTURE = 51;
inline constexpr int16_t HEALTH_PICTURE = 52;
inline constexpr int16_t MEDKIT_PICTURE = 53;
inline constexpr int16_t ARMOR_PICTURE = 54;
inline constexpr int16_t STEROIDS_PICTURE = 55;
inline constexpr int16_t SCUBA_PICTURE = 56;
inline constexpr int16_t JETPACK_PICTURE = 57;
inline constexpr int16_t NIGHT_VISION_PICTURE = 59;
inline constexpr int16_t BOOTS_PICTURE = 61;
inline constexpr int16_t HOLOGRAM_PICTURE = 1348;

}  // namespace tolmar
