// The climb's CSV: a generation's row, byte for byte, from its best bot's
// score (the Elo of a score of 0 or 1 left empty, as is the speed of a
// generation that took no measurable time).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bot/builtin.h"
#include "evolve/climb.h"
#include "tournament/tournament.h"

namespace {

TEST(Climb, AGenerationsRowHoldsItsBestBotsScore) {
  EXPECT_EQ(ClimbHeader(),
            "generation,first_seed,last_seed,games,half_points,score,elo,kills_less_deaths,bot_hash,"
            "validation_score,validation_elo,validation_elo_low,validation_elo_high,generation_games,seconds,"
            "games_per_second\n");
  const std::string hash = HashText(BotHash(*BuiltinBotShared()));
  struct TCase {
    uint64_t Games, HalfPoints;
    int64_t KillsLessDeaths;
    double Seconds;
    std::string Row;
  };
  // 150 of 200 half points: a score of 75%, 400 log10(3) = 190.8 Elo; 640
  // games in 0.25 s: 2560 a second.
  const std::vector<TCase> cases = {
      {100, 150, 12, 0.25, "7,1000,1049,100,150,0.7500,190.8,12,H,,,,,640,0.250000,2560.0\n"},
      {100, 50, -12, 0.25, "7,1000,1049,100,50,0.2500,-190.8,-12,H,,,,,640,0.250000,2560.0\n"},
      {100, 100, 0, 0, "7,1000,1049,100,100,0.5000,0.0,0,H,,,,,640,0.000000,\n"},
      {100, 200, 40, 2, "7,1000,1049,100,200,1.0000,,40,H,,,,,640,2.000000,320.0\n"},
      {100, 0, -40, 2, "7,1000,1049,100,0,0.0000,,-40,H,,,,,640,2.000000,320.0\n"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Row);
    TGeneration g;
    g.Number = 7;
    g.FirstSeed = 1000;
    g.Pairs = 50;
    g.Games = 640;
    g.Seconds = c.Seconds;
    TMember best;
    best.Bot = BuiltinBotShared();
    best.Score = {c.Games, c.HalfPoints, c.KillsLessDeaths};
    g.Ranked = {best, TMember{}};
    std::string row = c.Row;
    row.replace(row.find(",H,"), 3, "," + hash + ",");
    EXPECT_EQ(ClimbRow(g), row);
  }
  // With the validation: its score and Elo with interval (an infinite bound
  // left empty).
  TGeneration g;
  g.Number = 2;
  g.FirstSeed = 5;
  g.Pairs = 1;
  g.Games = 8;
  g.Seconds = 0.5;
  TMember best;
  best.Bot = BuiltinBotShared();
  best.Score = {2, 3, 1};
  g.Ranked = {best};
  TPairEstimate v;
  v.Score = 0.75;
  v.Elo = 190.84;
  v.EloLow = 20.0;
  v.EloHigh = 1.0 / 0.0;
  EXPECT_EQ(ClimbRow(g, &v), "2,5,5,2,3,0.7500,190.8,1," + hash + ",0.7500,190.8,20.0,,8,0.500000,16.0\n");
}

}  // namespace
