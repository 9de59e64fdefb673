// The model behind the Automata window, fed as the window feeds it: the states
// of the bot's automata, the last transition of each up to the tick shown
// (from the timeline, silent tick transitions included) and how long it stays
// highlighted, and the bot's inputs.
#include <gtest/gtest.h>

#include "bot/cpuplayer.h"
#include "duel_fixture.h"
#include "watch/automata_model.h"
#include "watch/timeline.h"

namespace {

class AutomataModel : public TDuelTest {
 protected:
  void SetUp() override {
    TDuelTest::SetUp();
    Apart();
  }

  // Runs f as if inside tick t played for the first time.
  template <typename F>
  void InTick(uint64_t t, F &&f) {
    timeline.BeginTick(t);
    f();
    timeline.EndTick();
  }

  static TTakenTransition Taken(int32_t from, int32_t to, int32_t e, int rule, uint64_t tick) {
    return {true, from, to, e, rule, tick};
  }

  TTimeline timeline;
};

TEST_F(AutomataModel, FollowsTheStatesAndTheLastTransitionOfEachAutomatonUpToTheTickShown) {
  TAutomataPicture p = SampleAutomata(&timeline, 0);
  ASSERT_TRUE(p.HasAutomata);
  EXPECT_FALSE(p.Monster.Taken);
  EXPECT_FALSE(p.Attack.Taken);

  // The enemy enters the view cone in tick 3: Monster 0 -> 2 by its e3 rule
  // (index 2), Attack 0 -> 2 by rule b (index 1) on the entry event e0.
  InTick(3, [&] { bot->Monster->HandleEvent(3); });
  p = SampleAutomata(&timeline, 3);
  EXPECT_EQ(p.Tick, 3u);
  EXPECT_EQ(p.MonsterState, 2);
  EXPECT_EQ(p.AttackState, 2);
  EXPECT_EQ(p.Monster, Taken(0, 2, 3, 2, 3));
  EXPECT_EQ(p.Attack, Taken(0, 2, 0, 1, 3));
  EXPECT_TRUE(p.MonsterLit && p.AttackLit);

  // Wounded, then the tick event: Attack 2 -> 3 by rule c, without a log line
  // but on the timeline all the same; the Monster stays in 2.
  InTick(4, [&] {
    bot->OnWounded();
    bot->Monster->Attack->HandleEvent(1024);
  });
  p = SampleAutomata(&timeline, 4);
  EXPECT_EQ(p.AttackState, 3);
  EXPECT_EQ(p.Attack, Taken(2, 3, 1024, 2, 4));
  EXPECT_EQ(p.Monster, Taken(0, 2, 3, 2, 3));
  EXPECT_FALSE(p.Inputs.Unhurt);

  // The enemy leaves the cone: rule d takes the Attack automaton back to 0,
  // the Monster goes to 1 and starts a look-around.
  InTick(9, [&] { bot->Monster->HandleEvent(5); });
  p = SampleAutomata(&timeline, 9);
  EXPECT_EQ(p.MonsterState, 1);
  EXPECT_EQ(p.AttackState, 0);
  EXPECT_EQ(p.Attack, Taken(3, 0, 5, 1, 9));
  EXPECT_EQ(p.Monster, Taken(2, 1, 5, 2, 9));
  EXPECT_EQ(p.Inputs.TurnCount, 64);

  // Shown at an earlier tick, the last transitions are those up to it.
  p = SampleAutomata(&timeline, 8);
  EXPECT_EQ(p.Attack, Taken(2, 3, 1024, 2, 4));
  EXPECT_EQ(p.Monster, Taken(0, 2, 3, 2, 3));
  EXPECT_FALSE(SampleAutomata(&timeline, 2).Monster.Taken);
}

TEST_F(AutomataModel, ATransitionStaysLitForThirteenTicks) {
  InTick(10, [&] { bot->Monster->HandleEvent(1); });
  for (uint64_t t = 10; t < 10 + HighlightTicks; ++t) EXPECT_TRUE(SampleAutomata(&timeline, t).MonsterLit) << t;
  const TAutomataPicture later = SampleAutomata(&timeline, 10 + HighlightTicks);
  EXPECT_FALSE(later.MonsterLit);
  EXPECT_EQ(later.Monster, Taken(0, 1, 1, 0, 10)) << "the last transition is kept";
  EXPECT_FALSE(SampleAutomata(nullptr, 10).Monster.Taken) << "no timeline, no transitions";
}

TEST_F(AutomataModel, InputsAreTheBotsSensorsAndMemories) {
  EXPECT_EQ(SampleAutomata(&timeline, 0).Inputs, (TBotInputs{true, 0, false, false, false, false}));

  human->X = 240;  // 40 pixels ahead: in sight and near
  human->Y = 100;
  bot->TurnCount = 7;
  EnemyWasVisible = true;
  EXPECT_EQ(SampleAutomata(&timeline, 0).Inputs, (TBotInputs{true, 7, true, true, true, false}));

  bot->Tick();  // the bot remembers its nearness
  EXPECT_TRUE(SampleAutomata(&timeline, 1).Inputs.EnemyWasNear);
}

TEST_F(AutomataModel, WithoutABotThereIsNothingToShow) {
  delete bot;
  EXPECT_FALSE(SampleAutomata(&timeline, 0).HasAutomata);
  bot = new TCPUPlayer();
  EXPECT_TRUE(SampleAutomata(&timeline, 0).HasAutomata);
}

}  // namespace
