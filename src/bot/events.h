#pragma once
// What the Monster automaton's events 1..7 mean: the CPU player raises them
// from its sensors and from the player notifications, and the Monster
// automaton passes each one on to the Attack automaton while it attacks.
constexpr const char *MonsterEvent1 = "enemy fired or came near unseen";
constexpr const char *MonsterEvent2 = "wounded";
constexpr const char *MonsterEvent3 = "enemy in sight";
constexpr const char *MonsterEvent4 = "never raised";
constexpr const char *MonsterEvent5 = "enemy out of sight";
constexpr const char *MonsterEvent6 = "enemy killed";
constexpr const char *MonsterEvent7 = "killed";
