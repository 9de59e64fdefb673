#pragma once
// Two games compared, from what every object says of itself (its
// description): a fingerprint of a game (every object in its slot with every
// fact to the last bit, a bot's memory included), so that two games can be
// told apart tick by tick at the cost of a hash; what differs between two
// games, in words; and an object's facts in words.
#include <cstdint>
#include <string>

#include "objects/description.h"
#include "objects/game.h"

class TGameObject;

// The description of an object.
TDescription Describe(const TGameObject &o);
// How a coordinate is said: to the last bit, or rounded to two decimals
// ("120.50"), for people.
enum class TDigits { Exact, Two };
// A fact's value in words: a coordinate to the last bit ("120.5") or to two
// decimals, a flag "true" or "false", else the number.
std::string FactValue(const TFact &fact, TDigits digits = TDigits::Exact);
// A fact in words: "x 120.5", "lives 3", "Attack state 2", "Unhurt true".
std::string FactWords(const TFact &fact, TDigits digits = TDigits::Exact);
// An object in words: "Бот1 (cpu): x 120.5, y 33.25, heading 5, ...".
std::string DescriptionText(const TGameObject &o);

uint64_t Fingerprint(const TGame &game);
// "" when the two games are the same in everything a fingerprint covers;
// else what differs, e.g. "Бот0: x 120.5 instead of 121.25, Attack state 3
// instead of Attack state 2; Снаряд7 only in the new game". The facts of an
// object are paired by what they are about (their role and index: an
// automaton by its place in the bot), so two bots of different sizes are
// compared fact for fact: "Бот0: Attack state 0 only in the new bot". In two
// decimals, coordinates that read the same say how far apart they are ("x
// 92.80 instead of 92.80, apart by 1.4e-14").
std::string Differences(const TGame &before, const TGame &after, TDigits digits = TDigits::Exact);
