// MARIVELL as the shell runs it: the caption and the three hooks.
#include "reef/world.h"

const GameDescriptor reef_game = {"Marivell", game_init, game_update, game_render};
