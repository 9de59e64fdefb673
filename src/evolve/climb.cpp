/*
 * Formats the progress of a search as CSV text: a fixed header line and one row for each
 * generation. A row describes the front member of the generation's ranking, the optional
 * validation estimate and the speed of play. Both functions return strings, and writing them
 * anywhere is left to the caller.
 */
#include "evolve/climb.h"

#include <cmath>

#include "base/printf.h"
#include "tournament/statistics.h"
#include "tournament/tournament.h"

std::string ClimbHeader() {
  // Sixteen names against the thirteen conversions of ClimbRow's format: validationCells fills
  // four columns with one %s. A column added here needs its cell at the same place there.
  return "generation,first_seed,last_seed,games,half_points,score,elo,kills_less_deaths,bot_hash,"
         "validation_score,validation_elo,validation_elo_low,validation_elo_high,generation_games,seconds,"
         "games_per_second\n";
}

namespace {

// An Elo difference with one decimal; empty when it is infinite.
std::string EloCell(double elo) { return std::isfinite(elo) ? Printf("%.1f", elo) : std::string(); }

}  // namespace

std::string ClimbRow(const TGeneration &g, const TPairEstimate *validation) {
  // Ranked must hold a member: front() of an empty vector is undefined.
  const TMember &best = g.Ranked.front();
  const TScore &s = best.Score;
  // A score of 0 or 1 has no finite Elo: the cell is left empty.
  const std::string eloCell = EloCell(EloOfScore(s.Share()));
  // Three commas make four empty cells, so the later columns keep their places.
  const std::string validationCells =
      validation == nullptr ? std::string(",,,")
                            : Printf("%.4f,", validation->Score) + EloCell(validation->Elo) + "," +
                                  EloCell(validation->EloLow) + "," + EloCell(validation->EloHigh);
  const std::string perSecond =
      g.Seconds > 0 ? Printf("%.1f", static_cast<double>(g.Games) / g.Seconds) : std::string();
  // With first seed 100 and 8 pairs the last seed is 107; the test for 0 pairs keeps the unsigned
  // subtraction from wrapping. s.Games counts the best member's games, g.Games those of the whole
  // generation.
  return Printf("%llu,%lu,%llu,%llu,%llu,%.4f,%s,%lld,%s,%s,%llu,%.6f,%s\n", static_cast<unsigned long long>(g.Number),
                static_cast<unsigned long>(g.FirstSeed),
                static_cast<unsigned long long>(g.FirstSeed + (g.Pairs == 0 ? 0 : g.Pairs - 1)),
                static_cast<unsigned long long>(s.Games), static_cast<unsigned long long>(s.HalfPoints), s.Share(),
                eloCell.c_str(), static_cast<long long>(s.KillsMinusDeaths), HashText(BotHash(*best.Bot)).c_str(), validationCells.c_str(),
                static_cast<unsigned long long>(g.Games), g.Seconds, perSecond.c_str());
}
