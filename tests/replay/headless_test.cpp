#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ranges>
#include <sstream>

#include "game/frame.h"
#include "world/keys.h"
#include "world/map.h"
#include "game_fixture.h"
#include "objects/gameobject.h"
#include "base/vkeys.h"
#include "replay/headless.h"
#include "replay/key_mask.h"
#include "replay/recorder.h"
#include "replay/trace.h"

namespace {

// A busy game: turning, stepping and firing, with idle stretches in which the
// bot looks around and attacks.
TScript BusyScript(uint32_t seed) {
  TScript s;
  s.Seed = seed;
  const unsigned pattern[] = {KeyUp | KeyFire, KeyLeft | KeyFire, 0, KeyRight | KeyUp, KeyFire, 0};
  for (int i = 0; i < 60; ++i) s.Runs.push_back({static_cast<uint64_t>(5 + i % 17), pattern[i % 6]});
  return s;
}

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

class Headless : public TGameTest {};

TEST_F(Headless, SameScriptGivesTheSameTraceAndLog) {
  const TScript script = BusyScript(2024);
  RunHeadless(script, "a.csv");
  const std::string logA = LogBytes();
  std::filesystem::rename("log.txt", "log-a.txt");
  ResetGame();
  RunHeadless(script, "b.csv");
  EXPECT_EQ(ReadFile("a.csv"), ReadFile("b.csv"));
  EXPECT_EQ(logA, LogBytes());
  EXPECT_GT(logA.size(), 1000u);  // the game really happened
}

TEST_F(Headless, RecordedGameReplaysToTheSameLogBytes) {
  // Play with keys set tick by tick, as the window does, recording them.
  const TScript script = BusyScript(77);
  TRecorder rec(script.Seed);
  StartGame(script.Seed, std::make_unique<TNullBitmap>(ClientWidth, ClientHeight));
  for (const auto &run : script.Runs)
    for (uint64_t i = 0; i < run.Count; ++i) {
      ClearKeys();
      Keys[VK_LEFT] = run.Keys & KeyLeft;
      Keys[VK_RIGHT] = run.Keys & KeyRight;
      Keys[VK_UP] = run.Keys & KeyUp;
      Keys[VK_SPACE] = run.Keys & KeyFire;
      Keys['Q'] = true;  // other keys play no part
      rec.RecordTick(CurrentKeyMask());
      TickObjects();
      DrawScene();
    }
  CloseGame();
  ASSERT_EQ(rec.Save("game.txt"), "");
  const std::string played = LogBytes();
  std::filesystem::remove("log.txt");
  ResetGame();
  const THeadlessResult r = RunHeadless(LoadScript("game.txt"), "");
  EXPECT_EQ(r.Ticks, script.TickCount());
  EXPECT_EQ(r.Errors, 0);
  EXPECT_EQ(LogBytes(), played);
}

TEST_F(Headless, TraceRowsPerTickInSlotOrder) {
  TScript script;
  script.Seed = 5;
  script.Runs = {{9, KeyFire}, {1, 0}};
  RunHeadless(script, "t.csv");
  const auto rows = Lines(ReadFile("t.csv"));
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0], "tick,slot,class,name,x,y,direction,lives,reload,turn,monster,attack");
  EXPECT_EQ(rows[1].rfind("0,0,human,Игрок-человек,", 0), 0u) << rows[1];
  EXPECT_EQ(rows[2].rfind("0,1,cpu,Бот0,", 0), 0u) << rows[2];
  // Tick 9 fires the first missile (number 1), appended in slot 2; missiles
  // leave lives, reload, turn, monster and attack empty.
  bool missile = false;
  for (const auto &row : rows)
    if (row.rfind("9,2,missile,Снаряд1,", 0) == 0) {
      missile = true;
      EXPECT_EQ(row.substr(row.size() - 5), ",,,,,");
    }
  EXPECT_TRUE(missile);
  // x and y read back to the stored doubles.
  std::istringstream fields(rows[1]);
  std::string f[12];
  for (auto &x : f) std::getline(fields, x, ',');
  EXPECT_EQ(f[4], std::to_string(static_cast<int>(std::stod(f[4]))));  // placed on whole pixels
  EXPECT_EQ(f[7], "4");
  EXPECT_EQ(f[8], "0");
}

// A position that takes all 17 significant digits comes back from the trace
// as the very same double; so do the positions of a busy game, missiles in
// flight among them.
TEST_F(Headless, TracePositionsReadBackBitForBit) {
  StartGame(5, std::make_unique<TNullBitmap>(ClientWidth, ClientHeight));
  auto expectRoundTrip = [](int slot) {
    const TGameObject *o = GameObjects[static_cast<size_t>(slot)];
    std::istringstream fields(TraceRow(7, slot));
    std::string f[12];
    for (auto &x : f) std::getline(fields, x, ',');
    EXPECT_EQ(std::bit_cast<uint64_t>(std::strtod(f[4].c_str(), nullptr)), std::bit_cast<uint64_t>(o->X))
        << f[4] << " for " << o->X;
    EXPECT_EQ(std::bit_cast<uint64_t>(std::strtod(f[5].c_str(), nullptr)), std::bit_cast<uint64_t>(o->Y))
        << f[5] << " for " << o->Y;
  };
  GameObjects[0]->X = 0.1 + 0.2;  // 0.30000000000000004
  GameObjects[0]->Y = std::nextafter(200.7, 0.0);
  GameObjects[1]->X = 123.45678901234567;
  GameObjects[1]->Y = 1.0 / 3.0;
  expectRoundTrip(0);
  expectRoundTrip(1);

  int missiles = 0;
  for (const unsigned keys : BusyScript(5).Runs | std::views::transform(&TScriptRun::Keys)) {
    ApplyKeyMask(keys);
    for (int i = 0; i < 5; ++i) {
      TickObjects();
      ForEachSlot([&](int slot, TGameObject *o) {
        missiles += o->AsPlayer() == nullptr;
        expectRoundTrip(slot);
      });
    }
    if (HasFailure()) break;
  }
  EXPECT_GT(missiles, 50);
}

TEST_F(Headless, StartsLikeTheWindowedGameAndFreesEverything) {
  TScript script;
  script.Seed = 99;
  RunHeadless(script, "");
  for (auto *slot : GameObjects) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(LogBytes(), "");  // start-up writes nothing
  // The same seed builds the same map as a plain start.
  TMap headlessMap = Map;
  ResetGame();
  StartGame(99, std::make_unique<TNullBitmap>(ClientWidth, ClientHeight));
  for (int r = -1; r <= MapRows; ++r)
    for (int c = -1; c <= MapCols; ++c) EXPECT_EQ(headlessMap(r, c), Map(r, c)) << r << "," << c;
}
