#pragma once
// The search for a bot that beats given bots. A population of bots, the
// first generation the bot it starts from and children of it, is played
// generation by generation against the opponents: every candidate against
// every opponent on the generation's seed pairs (a seed twice, the sides
// swapped), the same seeds for every candidate of the generation and fresh
// ones each generation, so that the bots kept are measured anew and no bot
// fits one set of arenas. The best quarter is kept; children of the better
// half fill the rest. Every draw is made on one thread in a fixed order and
// the games come back by their place in the plan, so the same settings give
// the same bots, byte for byte, on any number of threads.
//
// The search plays on seeds below 2^31 only. The answer is chosen among each
// generation's best on validation seeds from 2^31 up, and measured at the
// end on other seeds from 2^31 up (held out), which neither a generation nor
// the choice ever played, so that a bot that only fits the search's arenas
// shows as such.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bot/automaton.h"
#include "tournament/statistics.h"
#include "tournament/tournament.h"

// The first seed that the search never plays.
constexpr uint32_t HeldOutSeeds = 1u << 31;
// The held-out measurement plays this many times --games against each
// opponent.
constexpr uint64_t HeldOutFactor = 10;
// The comparison of the candidates (each generation's best) plays this many
// times --games against each opponent, on seeds of its own.
constexpr uint64_t ValidationFactor = 2;
// The most --games a search takes: its held-out pairs fit in the seeds from
// 2^31 up.
constexpr uint64_t MaxEvolveGames = 100000000;

struct TEvolveSettings {
  std::vector<TEntrant> Opponents;
  TEntrant From;
  uint64_t Generations = 100;
  size_t Population = 32;
  uint64_t Games = 100;  // per candidate and opponent, even
  uint32_t Seed = 1;     // of the search's generator
  uint64_t Ticks = 3000;
  unsigned Jobs = 1;
  // As TTournament::StartThread.
  std::function<std::thread(std::function<void()>)> StartThread;
};

// What a bot did against the opponents in one generation's games.
struct TScore {
  uint64_t Games = 0;
  uint64_t HalfPoints = 0;  // a win 2, a draw 1
  int64_t KillsMinusDeaths = 0;
  double Share() const { return Games == 0 ? 0.5 : static_cast<double>(HalfPoints) / (2.0 * static_cast<double>(Games)); }
};

struct TMember {
  std::shared_ptr<const TBotRules> Bot;  // read from Text
  std::string Text;                      // its file, without comments
  uint64_t Id = 0;                       // in the order members were made: older first
  uint64_t Born = 0;                     // the generation it was made for
  TScore Score;                          // in the last generation it played
};

// A generation played: its seeds and its members best first.
struct TGeneration {
  uint64_t Number = 0;  // from 1
  uint32_t FirstSeed = 0;
  uint64_t Pairs = 0;   // seeds FirstSeed .. FirstSeed + Pairs - 1
  std::vector<TMember> Ranked;
  uint64_t Games = 0;
  double Seconds = 0;
};

struct TEvolveHooks {
  // Stops the games under way (base of RunPlan); the generation they belong
  // to is dropped.
  const std::atomic<bool> *Stop = nullptr;
  // Every plan before it is played, with its entrants (the candidates, then
  // the opponents): each generation's and the held-out measurement's. A plan
  // is made game by game as it is asked for.
  std::function<void(const TPlan &plan, const std::vector<TEntrant> &entrants)> Planned;
  // Each generation once it is played and ranked.
  std::function<void(const TGeneration &)> Played;
};

struct TEvolveResult {
  // The generations played to their end; the best bot is the first of the
  // last one's ranking.
  uint64_t Complete = 0;
  TGeneration Last;
  // How the last run of games ended: Complete when every generation was
  // played, Stopped, or ThreadFailed (Failure says why).
  TTournamentEnd::TKind End = TTournamentEnd::Complete;
  std::string Failure;
  // The seeds of the held-out measurement, drawn before the first
  // generation: HeldOutFirst .. HeldOutFirst + HeldOutPairs - 1.
  uint32_t HeldOutFirst = 0;
  uint64_t HeldOutPairs = 0;
  // The seeds on which the candidates are compared: the pairs right after
  // the held-out ones, or right before them when those reach the last seed;
  // played neither by the search nor by the held-out measurement.
  uint32_t ValidationFirst = 0;
  uint64_t ValidationPairs = 0;
};

TEvolveResult Evolve(const TEvolveSettings &settings, const TEvolveHooks &hooks);

// ---- the held-out measurement ----------------------------------------------------

struct THeldOutRow {
  std::string Opponent;
  uint64_t Games = 0, Wins = 0, Draws = 0, Losses = 0;
  TPentanomial Pairs;  // from the bot's side
  TPairEstimate Estimate;
  // The game to watch: of the games the bot won, the one by the widest
  // margin of kills (its kills less the opponent's), the first in the plan's
  // order among equals: its seed, the bot's slot (0 or 1; -1 when it won
  // none), the kills of each (the bot's, the opponent's) and the tick of the
  // game's first kill.
  uint32_t WonSeed = 0;
  int WonSlot = -1;
  uint32_t WonKills[2] = {0, 0};
  uint64_t WonFirstKill = 0;
};

struct THeldOut {
  bool Complete = false;  // every game played (else stopped: End says how)
  TTournamentEnd::TKind End = TTournamentEnd::Complete;
  std::string Failure;
  uint32_t FirstSeed = 0;
  uint64_t Pairs = 0;  // per opponent
  std::vector<THeldOutRow> Rows;
};

// The bot against each opponent on the held-out seed pairs of the result.
THeldOut MeasureHeldOut(const TEntrant &bot, const TEvolveSettings &settings, const TEvolveResult &result,
                        const TEvolveHooks &hooks);

// The bot against each opponent on the pairs of seeds from firstSeed.
THeldOut MeasureOn(const TEntrant &bot, const TEvolveSettings &settings, uint32_t firstSeed, uint64_t pairs,
                   const TEvolveHooks &hooks);

// ---- the choice of the answer ------------------------------------------------------

// A candidate for the answer: the best bot of a generation (the first
// generation it was best in).
struct TCandidate {
  uint64_t Generation = 0;
  TMember Member;
  // Its pairs on the validation seeds against all the opponents, and what
  // they say; set by Validate.
  TPentanomial Pairs;
  TPairEstimate Estimate;
};

struct TValidation {
  bool Complete = false;  // every candidate measured (else stopped: End says how)
  TTournamentEnd::TKind End = TTournamentEnd::Complete;
  std::string Failure;
  // The candidate chosen: the highest score on the validation seeds, the
  // earliest generation among equals.
  size_t Chosen = 0;
};

// Plays every candidate against the opponents on the validation seeds of
// the result and chooses one. The candidates' Pairs and Estimate are set.
TValidation Validate(std::vector<TCandidate> &candidates, const TEvolveSettings &settings,
                     const TEvolveResult &result, const TEvolveHooks &hooks);

// The measurement as a small table, after a line on its seeds when asked.
std::string HeldOutTable(const THeldOut &h, bool seeds = true);
// A row in one line: "builtin: pairs LL LD DD+WL WD WW 0 4 430 60 6, score
// 56.2%, Elo +43.2 [+33.0, +53.5], LOS 100.0% (1000 games: 80 wins, 844
// draws, 76 losses)".
std::string HeldOutLine(const THeldOutRow &row);
