// The Monster automaton (automaton 0 of the built-in bot): its rules as a
// table over (state, event, Unhurt), the nesting of the Attack automaton
// (automaton 1), and three typical events line for line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "automaton_lines.h"
#include "bot/cpuplayer.h"
#include "duel_fixture.h"
#include "log/cp1251.h"
#include "objects/humanplayer.h"
#include "world/map.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int Monster = 0, Attack = 1;

class MonsterAutomaton : public TDuelTest {
 protected:
  // The bot apart from the target, heading right: each steering step of the
  // Attack automaton turns it right, to heading 63, and steps it;
  // ReloadCount 9 lets its first shot go.
  void Arrange(int monsterState, int attackState, bool unhurt) {
    Apart();
    bot->ReloadCount = 9;
    bot->TurnCount = 5;
    bot->State[Monster] = monsterState;
    bot->State[Attack] = attackState;
    bot->Unhurt = unhurt;
  }

  bool AttackActed() const { return bot->Direction == 63; }
};

struct Row {
  int state, attackState;
  bool unhurt;
  int event;
  int next, attackNext;
  bool unhurtAfter;
  int turnCount;      // 5 unless a look-around starts (64)
  bool attackActed;   // one steering step, step and shot
  Lines lines;
};

TEST_F(MonsterAutomaton, RulesOfEveryStateForEveryEvent) {
  const std::vector<Row> rows = {
      // Waiting.
      {0, 0, true, 1, 1, 0, true, 64, false, {MStart(0, 1), MMove(0, 1), MFinish(1, 1)}},
      {0, 0, true, 2, 1, 0, false, 64, false, {MStart(0, 2), MMove(0, 1), MFinish(2, 1)}},
      {0, 0, true, 3, 2, 2, true, 5, true,
       {MStart(0, 3), MMove(0, 2), AStart(0, 0), AMove(0, 2), AFinish(0, 2), MFinish(3, 2)}},
      {0, 0, false, 3, 2, 3, false, 5, true,
       {MStart(0, 3), MMove(0, 2), AStart(0, 0), AMove(0, 3), AFinish(0, 3), MFinish(3, 2)}},
      {0, 0, true, 4, 0, 0, true, 5, false, {MStart(0, 4), MFinish(4, 0)}},
      {0, 0, false, 5, 0, 0, false, 5, false, {MStart(0, 5), MFinish(5, 0)}},
      {0, 0, false, 6, 0, 0, false, 5, false, {MStart(0, 6), MFinish(6, 0)}},
      {0, 0, false, 7, 0, 0, true, 5, false, {MStart(0, 7), MFinish(7, 0)}},
      {0, 0, true, 0, 0, 0, true, 5, false, {MStart(0, 0), MFinish(0, 0)}},
      // Looking around: no restart of the turning, no way out but 3, 4, 7.
      {1, 0, true, 1, 1, 0, true, 5, false, {MStart(1, 1), MFinish(1, 1)}},
      {1, 0, true, 2, 1, 0, false, 5, false, {MStart(1, 2), MFinish(2, 1)}},
      {1, 0, true, 3, 2, 2, true, 5, true,
       {MStart(1, 3), MMove(1, 2), AStart(0, 0), AMove(0, 2), AFinish(0, 2), MFinish(3, 2)}},
      {1, 0, false, 4, 0, 0, true, 5, false, {MStart(1, 4), MMove(1, 0), MFinish(4, 0)}},
      {1, 0, true, 5, 1, 0, true, 5, false, {MStart(1, 5), MFinish(5, 1)}},
      {1, 0, false, 6, 1, 0, false, 5, false, {MStart(1, 6), MFinish(6, 1)}},
      {1, 0, false, 7, 0, 0, true, 5, false, {MStart(1, 7), MMove(1, 0), MFinish(7, 0)}},
      // Attacking: the Attack automaton handles the event first.
      {2, 2, true, 1, 2, 2, true, 5, true, {MStart(2, 1), AStart(2, 1), AFinish(1, 2), MFinish(1, 2)}},
      // The Attack automaton still sees Unhurt True; z2 comes after it.
      {2, 2, true, 2, 2, 2, false, 5, true, {MStart(2, 2), AStart(2, 2), AFinish(2, 2), MFinish(2, 2)}},
      {2, 3, false, 2, 2, 3, false, 5, true, {MStart(2, 2), AStart(3, 2), AFinish(2, 3), MFinish(2, 2)}},
      {2, 2, true, 3, 2, 2, true, 5, true, {MStart(2, 3), AStart(2, 3), AFinish(3, 2), MFinish(3, 2)}},
      {2, 2, true, 4, 2, 2, true, 5, true, {MStart(2, 4), AStart(2, 4), AFinish(4, 2), MFinish(4, 2)}},
      {2, 2, true, 0, 2, 2, true, 5, true, {MStart(2, 0), AStart(2, 0), AFinish(0, 2), MFinish(0, 2)}},
      {2, 2, true, 5, 1, 0, true, 64, true,
       {MStart(2, 5), AStart(2, 5), AMove(2, 0), AFinish(5, 0), MMove(2, 1), MFinish(5, 1)}},
      {2, 3, false, 5, 1, 0, false, 64, true,
       {MStart(2, 5), AStart(3, 5), AMove(3, 0), AFinish(5, 0), MMove(2, 1), MFinish(5, 1)}},
      {2, 2, true, 6, 0, 0, true, 5, true,
       {MStart(2, 6), AStart(2, 6), AMove(2, 0), AFinish(6, 0), MMove(2, 0), MFinish(6, 0)}},
      {2, 3, false, 6, 0, 0, true, 5, true,
       {MStart(2, 6), AStart(3, 6), AMove(3, 0), AFinish(6, 0), MMove(2, 0), MFinish(6, 0)}},
      {2, 2, true, 7, 0, 0, true, 5, true,
       {MStart(2, 7), AStart(2, 7), AMove(2, 0), AFinish(7, 0), MMove(2, 0), MFinish(7, 0)}},
      // Wounded earlier in this frame, killed before the next tick event: the
      // Attack automaton in 2 sees Unhurt False and returns to 0 without acting.
      {2, 2, false, 7, 0, 0, true, 5, false,
       {MStart(2, 7), AStart(2, 7), AMove(2, 0), AFinish(7, 0), MMove(2, 0), MFinish(7, 0)}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE("state " + std::to_string(row.state) + "/" + std::to_string(row.attackState) + ", event " +
                 std::to_string(row.event) + ", Unhurt " + (row.unhurt ? "true" : "false"));
    Arrange(row.state, row.attackState, row.unhurt);
    const size_t mark = Messages().size();

    bot->HandleEvent(Monster, row.event);

    const Lines all = Messages();
    EXPECT_EQ(Lines(all.begin() + static_cast<long>(mark), all.end()), row.lines);
    EXPECT_EQ(bot->State[Monster], row.next);
    EXPECT_EQ(bot->State[Attack], row.attackNext);
    EXPECT_EQ(bot->Unhurt, row.unhurtAfter);
    EXPECT_EQ(bot->TurnCount, row.turnCount);
    EXPECT_EQ(AttackActed(), row.attackActed);
  }
}

// The three typical events, line for line, and log.txt byte for byte.
TEST_F(MonsterAutomaton, PlayerEntersTheViewConeWhileWaiting) {
  Arrange(0, 0, true);
  bot->HandleEvent(Monster, 3);
  const Lines expected = {
      "Автомат \"Монстр\" запущен в состоянии 0 с событием e3",
      "Автомат \"Монстр\" перешёл из состояния 0 в состояние 2",
      "Автомат \"Атака\" запущен в состоянии 0 с событием e0",
      "Автомат \"Атака\" перешёл из состояния 0 в состояние 2",
      "Автомат \"Атака\" завершил обработку события e0 в состоянии 2",
      "Автомат \"Монстр\" завершил обработку события e3 в состоянии 2",
  };
  EXPECT_EQ(Messages(), expected);
  std::string bytes;
  for (const auto &line : expected) bytes += ToCp1251(line) + "\r\n";
  EXPECT_EQ(LogBytes(), bytes);
  // The Attack automaton's entry actions: one turn, one step, one shot.
  EXPECT_EQ(bot->Direction, 63);
  EXPECT_NE(bot->X, 200);
  EXPECT_EQ(game.NextNumber, 2);
  EXPECT_EQ(bot->ReloadCount, 0);
}

TEST_F(MonsterAutomaton, PlayerLeavesTheViewConeWhileAttacking) {
  Arrange(2, 2, true);
  bot->HandleEvent(Monster, 5);
  EXPECT_EQ(Messages(), (Lines{
                            "Автомат \"Монстр\" запущен в состоянии 2 с событием e5",
                            "Автомат \"Атака\" запущен в состоянии 2 с событием e5",
                            "Автомат \"Атака\" перешёл из состояния 2 в состояние 0",
                            "Автомат \"Атака\" завершил обработку события e5 в состоянии 0",
                            "Автомат \"Монстр\" перешёл из состояния 2 в состояние 1",
                            "Автомат \"Монстр\" завершил обработку события e5 в состоянии 1",
                        }));
  EXPECT_EQ(bot->Direction, 63) << "the state-2 actions ran before the return";
  EXPECT_EQ(game.NextNumber, 2);
  EXPECT_EQ(bot->TurnCount, 64) << "a look-around begins";
}

TEST_F(MonsterAutomaton, BotKilledWhileWaiting) {
  Arrange(0, 0, false);
  bot->HandleEvent(Monster, 7);
  EXPECT_EQ(Messages(), (Lines{
                            "Автомат \"Монстр\" запущен в состоянии 0 с событием e7",
                            "Автомат \"Монстр\" завершил обработку события e7 в состоянии 0",
                        }));
  EXPECT_TRUE(bot->Unhurt);
}

// The Attack automaton's own lines nest inside the Monster's, with the wall
// line of its step between them.
TEST_F(MonsterAutomaton, AttackLinesAndWallLineNestInsideTheMonsterLines) {
  Arrange(2, 2, true);
  bot->X = 510.5;  // heading 63 steps to x = 512.59: the right border wall
  game.Map(3, MapCols) = true;
  bot->HandleEvent(Monster, 4);
  EXPECT_EQ(Messages(), (Lines{MStart(2, 4), AStart(2, 4), "Игрок \"Бот0\" столкнулся со стеной", AFinish(4, 2),
                               MFinish(4, 2)}));
}

}  // namespace
