// What a bot file may ask of the runner beyond the built-in bot: a top
// automaton that names e0 starts with the game, one that names e1024 gets the
// tick before the automaton nested in its state; guards of terms joined by
// `or`; the Blocked input; and, held here because nothing else holds them,
// that `entry pass` hands on the event of the transition and that x8 is
// evaluated like every other input.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bot/botfile.h"
#include "bot/cpuplayer.h"
#include "duel_fixture.h"
#include "game/frame.h"
#include "game/start.h"
#include "objects/humanplayer.h"

namespace {

using Lines = std::vector<std::string>;

// The three lines of an automaton named "Верх" or "Внутри" (spelled out here,
// not taken from the game's code).
std::string Started(const std::string &name, int state, int e) {
  return "Автомат \"" + name + "\" запущен в состоянии " + std::to_string(state) + " с событием e" + std::to_string(e);
}
std::string Moved(const std::string &name, int from, int to) {
  return "Автомат \"" + name + "\" перешёл из состояния " + std::to_string(from) + " в состояние " + std::to_string(to);
}
std::string Finished(const std::string &name, int e, int state) {
  return "Автомат \"" + name + "\" завершил обработку события e" + std::to_string(e) + " в состоянии " +
         std::to_string(state);
}

// The transitions a game tells, each with the tick it was told in.
class TTransitions : public TGameWatcher {
 public:
  struct TSeen {
    uint64_t Tick;
    TTransition What;
  };
  void BeginTick(uint64_t tick) override { tick_ = tick; }
  void EndTick() override { tick_ = UINT64_MAX; }
  void Transition(const TTransition &t) override { seen.push_back({tick_, t}); }
  std::vector<TSeen> seen;

 private:
  uint64_t tick_ = UINT64_MAX;  // told outside a tick
};

// A bot of the text against the human player, both on open ground.
class BotLanguage : public TDuelTest {
 protected:
  void Use(const std::string &text) {
    const int slot = bot->Slot();
    delete bot;
    bot = new TCPUPlayer(game, ParseBot(text, "lang.bot"));
    ASSERT_EQ(bot->Slot(), slot);
    Apart();
  }
};

// ---- e0 for the top automaton ---------------------------------------------------

const char *const StartsTurning =
    "automaton Top \"Верх\"\n"
    "  action z1 = turn-left\n"
    "  state 0 \"waits\"\n"
    "    on e0 / z1 -> 1\n"
    "  state 1 \"started\"\n";

class GameStart : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    sinks_.Watcher = &watcher;
  }
  TTransitions watcher;
};

TEST_F(GameStart, ATopAutomatonThatNamesE0HandlesItOnceWhenTheGameStarts) {
  // The same seed places the bot alike; only the start tells the two apart.
  StartGame(game, 5, TLineup{nullptr, ParseBot("automaton Top \"Верх\"\n  state 0 \"waits\"\n    on any\n", "any.bot")},
            sinks_);
  const int32_t heading = BotAt(game, 1)->Direction;
  EXPECT_TRUE(Messages().empty()) << "'on any' names no e0: nothing at the start";
  EXPECT_TRUE(watcher.seen.empty());

  StartGame(game, 5, TLineup{nullptr, ParseBot(StartsTurning, "start.bot")}, sinks_);
  const TCPUPlayer *bot = BotAt(game, 1);
  ASSERT_NE(bot, nullptr);
  EXPECT_EQ(Messages(), (Lines{Started("Верх", 0, 0), Moved("Верх", 0, 1), Finished("Верх", 0, 1)}));
  EXPECT_EQ(bot->State[0], 1);
  EXPECT_EQ(bot->Direction, (heading + 1) % 64) << "its action ran: one turn left";
  EXPECT_EQ(game.Ticks, 0u) << "before the first tick";
  // The watcher hears it as tick 0.
  ASSERT_EQ(watcher.seen.size(), 1u);
  EXPECT_EQ(watcher.seen[0].Tick, 0u);
  EXPECT_EQ(watcher.seen[0].What.Event, 0);
  EXPECT_EQ(watcher.seen[0].What.To, 1);

  // Once: the ticks that follow bring no e0.
  for (int i = 0; i < 5; ++i) PlayTick(game, 0, sinks_);
  EXPECT_EQ(Messages().size(), 3u);
}

// With two bots, each one's e0 comes when both are in place, in slot order:
// bot 0's steering step already has bot 1 to turn toward.
TEST_F(GameStart, TwoBotsStartInSlotOrderOnceBothAreInPlace) {
  const auto steers = ParseBot(
      "automaton Top \"Верх\"\n"
      "  action z1 = steer\n"
      "  state 0 \"waits\"\n"
      "    on e0 / z1\n",
      "steers.bot");
  const auto still = ParseBot("automaton Top \"Верх\"\n  state 0 \"waits\"\n", "still.bot");
  StartGame(game, 9, TLineup{still, still}, sinks_);
  const int32_t headings[2] = {BotAt(game, 0)->Direction, BotAt(game, 1)->Direction};
  EXPECT_TRUE(Messages().empty());

  StartGame(game, 9, TLineup{steers, steers}, sinks_);
  EXPECT_EQ(Messages(), (Lines{"Бот0: " + Started("Верх", 0, 0), "Бот0: " + Finished("Верх", 0, 0),
                               "Бот1: " + Started("Верх", 0, 0), "Бот1: " + Finished("Верх", 0, 0)}));
  for (int slot = 0; slot < 2; ++slot) {
    const int32_t turned = BotAt(game, slot)->Direction;
    EXPECT_TRUE(turned == (headings[slot] + 1) % 64 || turned == (headings[slot] + 63) % 64)
        << "bot " << slot << " turned one step toward the other";
  }
}

// ---- e1024 for the top automaton --------------------------------------------------

TEST_F(BotLanguage, ATopAutomatonThatNamesTheTickGetsItFirstAndSilently) {
  // On the tick the top automaton moves to state 1; the automaton nested
  // there gets the same tick after it, and turns left.
  Use("automaton Top \"Верх\"\n"
      "  state 0 \"waits\"\n"
      "    on e1024 -> 1\n"
      "  state 1 \"runs the inner one\" nests Inner\n"
      "automaton Inner \"Внутри\"\n"
      "  action z1 = turn-left\n"
      "  state 0 \"turns\"\n"
      "    on e1024 / z1\n");
  TTransitions watcher;
  sinks_.Watcher = &watcher;
  EXPECT_TRUE(During([&] { bot->Tick(); }).empty()) << "the tick writes no line";
  EXPECT_EQ(bot->State[0], 1);
  EXPECT_EQ(bot->Direction, 1) << "the nested automaton had the tick too, after the top one's transition";
  ASSERT_EQ(watcher.seen.size(), 1u);
  EXPECT_EQ(watcher.seen[0].What.Event, TickEvent) << "the silent transition is told all the same";

  // Every tick, not only the first.
  bot->Tick();
  EXPECT_EQ(bot->Direction, 2);
}

TEST_F(BotLanguage, OnAnyNamesNeitherTheStartNorTheTick) {
  Use("automaton Top \"Верх\"\n"
      "  action z1 = turn-left\n"
      "  state 0 \"turns on every event\"\n"
      "    on any / z1\n");
  EXPECT_FALSE(bot->Starts());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(During([&] { bot->Tick(); }).empty());
  EXPECT_EQ(bot->Direction, 0) << "no event came: the enemy is far and out of sight";
  bot->OnEnemyFired();
  EXPECT_EQ(bot->Direction, 1);
}

// ---- guards ---------------------------------------------------------------------------

// [x1 and not x2 or x3]: `and` binds tighter than `or`. Each input is bound
// to a constant, so every row is one combination.
TEST_F(BotLanguage, AGuardHoldsWhenOneOfItsTermsDoes) {
  for (int bits = 0; bits < 8; ++bits) {
    const bool x1 = bits & 1, x2 = bits & 2, x3 = bits & 4;
    SCOPED_TRACE("x1 " + std::to_string(x1) + ", x2 " + std::to_string(x2) + ", x3 " + std::to_string(x3));
    const auto value = [](bool v) { return std::string(v ? "true" : "false"); };
    Use("automaton Top \"Верх\"\n"
        "  input x1 = " + value(x1) + "\n  input x2 = " + value(x2) + "\n  input x3 = " + value(x3) +
        "\n"
        "  action z1 = turn-left\n"
        "  state 0 \"s\"\n"
        "    on e1 [x1 and not x2 or x3] / z1\n");
    bot->OnEnemyFired();
    EXPECT_EQ(bot->Direction == 1, (x1 && !x2) || x3);
  }
}

TEST_F(BotLanguage, AGuardOnX8IsEvaluated) {
  for (const bool x8 : {false, true}) {
    SCOPED_TRACE(x8);
    Use(std::string("automaton Top \"Верх\"\n  input x8 = ") + (x8 ? "true" : "false") +
        "\n"
        "  action z1 = turn-left\n"
        "  state 0 \"s\"\n"
        "    on e1 [x8] / z1\n"
        "    on e2 [not x8] / z1\n");
    bot->OnEnemyFired();
    EXPECT_EQ(bot->Direction, x8 ? 1 : 0);
    bot->OnWounded();
    EXPECT_EQ(bot->Direction, 1);
  }
}

// ---- entry pass ---------------------------------------------------------------------------

TEST_F(BotLanguage, EntryPassHandsOnTheEventOfTheTransitionNotE0) {
  Use("automaton Top \"Верх\"\n"
      "  state 0 \"waits\"\n"
      "    on e3 -> 1\n"
      "  state 1 \"runs the inner one\" nests Inner entry pass\n"
      "automaton Inner \"Внутри\"\n"
      "  action z1 = turn-left\n"
      "  action z2 = turn-right\n"
      "  state 0 \"s\"\n"
      "    on e3 / z1\n"
      "    on e0 / z2\n");
  Put(human, 300, 100);  // straight ahead: in sight
  EXPECT_EQ(During([&] { bot->Tick(); }),
            (Lines{Started("Верх", 0, 3), Moved("Верх", 0, 1), Started("Внутри", 0, 3), Finished("Внутри", 3, 0),
                   Finished("Верх", 3, 1)}));
  EXPECT_EQ(bot->Direction, 1) << "the inner automaton's rule on e3 ran, not its rule on e0";
}

// ---- inputs between rules -------------------------------------------------------------

// A rule's actions may change what the next rule's guard reads: an input is
// read again after any action has run, and only then.
TEST_F(BotLanguage, AnInputIsReadAgainAfterEveryActionThatRan) {
  Use("automaton Top \"Верх\"\n"
      "  input x1 = Unhurt\n"
      "  action z1 = clear-unhurt\n"
      "  action z2 = set-unhurt\n"
      "  action z3 = turn-left\n"
      "  state 0 \"s\"\n"
      "    on e2 [x1] / z1\n"        // holds, and clears Unhurt
      "    on e2 [x1] / z3\n"        // no longer holds
      "    on e2 [x1 or not x1]\n"   // holds, runs nothing
      "    on e2 [not x1] / z2\n"    // holds, and sets Unhurt again
      "    on e2 [not x1] / z3\n"    // no longer holds
      "    on e2 [x1] -> 1\n"        // holds
      "  state 1 \"t\"\n");
  bot->Unhurt = true;
  bot->Direction = 5;
  bot->HandleEvent(0, WoundedEvent);
  EXPECT_TRUE(bot->Unhurt);
  EXPECT_EQ(bot->Direction, 5) << "neither turn ran";
  EXPECT_EQ(bot->State[0], 1);
}

// ---- Blocked ----------------------------------------------------------------------------

// Blocked is what MoveForward decides, for every heading, along the walls of
// the ring and of a wall tile, at the left and top edges (where a step is
// held just inside), and with a step that ends on a tile's rounding edge.
TEST_F(BotLanguage, BlockedIsExactlyWhatTheNextStepDecidesAndReadingItChangesNothing) {
  Use("automaton Top \"Верх\"\n  input x1 = Blocked\n  state 0 \"s\"\n");
  game.Map(5, 7) = true;  // the tile at x 224..255, y 160..191
  const double spots[][2] = {{1, 1},       {0.5, 200},   {200, 0.5},   {510, 100},   {100, 382},
                             {222.4, 170}, {222.5, 170}, {257.6, 175}, {240, 157.9}, {240, 193.6},
                             {221.3, 158.1}, {300, 300}};
  int blocked = 0, free = 0;
  for (const auto &spot : spots)
    for (int32_t heading = 0; heading < 64; ++heading) {
      SCOPED_TRACE(std::to_string(spot[0]) + ", " + std::to_string(spot[1]) + ", heading " + std::to_string(heading));
      Put(bot, spot[0], spot[1], heading);
      const size_t lines = Messages().size();
      const bool said = bot->Input(0, 1);
      EXPECT_EQ(bot->X, spot[0]);
      EXPECT_EQ(bot->Y, spot[1]);
      EXPECT_EQ(Messages().size(), lines) << "reading it writes nothing";
      bot->MoveForward();
      const bool refused = bot->X == spot[0] && bot->Y == spot[1];
      EXPECT_EQ(said, refused);
      EXPECT_EQ(Messages().size(), lines + (refused ? 1 : 0));
      (refused ? blocked : free)++;
    }
  EXPECT_GT(blocked, 60);
  EXPECT_GT(free, 300);
}

}  // namespace
