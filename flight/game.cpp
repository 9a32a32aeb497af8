// ORIVANE as the shell runs it: the caption and the three hooks.
#include "flight/world.h"

const GameDescriptor flight_game = {"Orivane", game_init, game_update, game_render};
