#pragma once
// Two games compared: a fingerprint of everything a trace shows of a game
// (every object in its slot with its position to the last bit, its heading,
// lives, reload and turn counts, each bot's automata's states), so that two
// games can be told apart tick by tick at the cost of a hash; and what
// differs between two games, in words.
#include <cstdint>
#include <string>

#include "objects/game.h"

uint64_t Fingerprint(const TGame &game);
// "" when the two games are the same in everything a fingerprint covers;
// else what differs, e.g. "Бот0: x 120.5 instead of 121.25, Attack state 3
// instead of 2; Снаряд7 only in the new game".
std::string Differences(const TGame &before, const TGame &after);
