// The model behind the Automata window: the states of the bot's automata, the
// last transition of each (told by their observers, silent tick transitions
// included) and how long it stays highlighted, and the bot's inputs.
#include <gtest/gtest.h>

#include "world/map.h"
#include "watch/automata_model.h"
#include "bot/cpuplayer.h"
#include "duel_fixture.h"
#include "objects/humanplayer.h"
#include "base/random.h"

namespace {

class AutomataModel : public TDuelTest {
 protected:
  void SetUp() override {
    TDuelTest::SetUp();
    Apart();
  }

  static TTakenTransition Taken(int32_t from, int32_t to, int32_t e, int rule, uint64_t frame) {
    return {true, from, to, e, rule, frame};
  }
};

TEST_F(AutomataModel, FollowsTheStatesAndTheLastTransitionOfEachAutomaton) {
  TAutomataModel model;
  model.Sample();
  ASSERT_TRUE(model.Picture().HasAutomata);
  EXPECT_EQ(model.Bot(), bot);
  EXPECT_FALSE(model.Picture().Monster.Taken);
  EXPECT_FALSE(model.Picture().Attack.Taken);

  model.FrameDone();
  model.FrameDone();
  // The enemy enters the view cone: Monster 0 -> 2 by its e3 rule (index 2),
  // Attack 0 -> 2 by rule b (index 1) on the entry event e0.
  bot->Monster->HandleEvent(3);
  model.FrameDone();
  const TAutomataPicture &p = model.Picture();
  EXPECT_EQ(p.MonsterState, 2);
  EXPECT_EQ(p.AttackState, 2);
  EXPECT_EQ(p.Monster, Taken(0, 2, 3, 2, 2));
  EXPECT_EQ(p.Attack, Taken(0, 2, 0, 1, 2));
  EXPECT_TRUE(p.MonsterLit && p.AttackLit);

  // Wounded, then the tick event: Attack 2 -> 3 by rule c, without a log line
  // but told all the same; the Monster stays in 2 and keeps its last transition.
  bot->OnWounded();
  bot->Monster->Attack->HandleEvent(1024);
  model.Sample();
  EXPECT_EQ(model.Picture().AttackState, 3);
  EXPECT_EQ(model.Picture().Attack, Taken(2, 3, 1024, 2, 3));
  EXPECT_EQ(model.Picture().Monster, Taken(0, 2, 3, 2, 2));
  EXPECT_FALSE(model.Picture().Inputs.Unhurt);

  // The enemy leaves the cone: rule d takes the Attack automaton back to 0,
  // the Monster goes to 1 and starts a look-around.
  bot->Monster->HandleEvent(5);
  model.Sample();
  EXPECT_EQ(model.Picture().MonsterState, 1);
  EXPECT_EQ(model.Picture().AttackState, 0);
  EXPECT_EQ(model.Picture().Attack, Taken(3, 0, 5, 1, 3));
  EXPECT_EQ(model.Picture().Monster, Taken(2, 1, 5, 2, 3));
  EXPECT_EQ(model.Picture().Inputs.TurnCount, 64);
}

TEST_F(AutomataModel, ATransitionStaysLitForThirteenFramesOfPlay) {
  TAutomataModel model;
  model.Sample();
  bot->Monster->HandleEvent(1);  // taken during the frame in progress
  for (uint64_t frame = 1; frame <= TAutomataModel::HighlightFrames; ++frame) {
    model.FrameDone();
    EXPECT_TRUE(model.Picture().MonsterLit) << frame;
  }
  model.FrameDone();
  EXPECT_FALSE(model.Picture().MonsterLit);
  EXPECT_EQ(model.Picture().Monster, Taken(0, 1, 1, 0, 0)) << "the last transition is kept";
  // Frames counted while nobody looks still age it.
  bot->Monster->HandleEvent(3);
  for (uint64_t i = 0; i <= TAutomataModel::HighlightFrames; ++i) model.CountFrame();
  model.Sample();
  EXPECT_FALSE(model.Picture().MonsterLit);
  EXPECT_EQ(model.Picture().MonsterState, 2);
}

TEST_F(AutomataModel, InputsAreTheBotsSensorsAndMemories) {
  TAutomataModel model;
  model.Sample();
  EXPECT_EQ(model.Picture().Inputs, (TBotInputs{true, 0, false, false, false, false}));

  human->X = 240;  // 40 pixels ahead: in sight and near
  human->Y = 100;
  bot->TurnCount = 7;
  EnemyWasVisible = true;
  model.Sample();
  EXPECT_EQ(model.Picture().Inputs, (TBotInputs{true, 7, true, true, true, false}));

  bot->Tick();  // the bot remembers its nearness
  model.Sample();
  EXPECT_TRUE(model.Picture().Inputs.EnemyWasNear);
}

TEST_F(AutomataModel, WatchesOnlyWhileItLivesAndFollowsTheNextBot) {
  {
    TAutomataModel model;
    model.Sample();
  }
  // A model that is gone is told nothing (under ASan a call would fail).
  bot->Monster->HandleEvent(3);

  // A bot freed while followed is not touched again, and the next bot is
  // followed from its first sample on, without the last transitions of the
  // one before.
  TAutomataModel model;
  model.Sample();
  EXPECT_FALSE(model.Picture().Monster.Taken);
  bot->Monster->HandleEvent(5);
  model.Sample();
  EXPECT_EQ(model.Picture().Monster.To, 1);
  delete bot;
  model.Sample();
  EXPECT_FALSE(model.Picture().HasAutomata);
  EXPECT_EQ(model.Bot(), nullptr);
  bot = new TCPUPlayer();
  model.Sample();
  EXPECT_EQ(model.Bot(), bot);
  EXPECT_FALSE(model.Picture().Monster.Taken);
  bot->Monster->HandleEvent(3);
  model.Sample();
  EXPECT_EQ(model.Picture().Monster.To, 2);

  // Transitions of an automaton that drives another player are not the bot's.
  TMonstr other(human, bot);
  other.HandleEvent(1);
  model.Sample();
  EXPECT_EQ(model.Picture().Monster.To, 2);
  EXPECT_EQ(model.Picture().Monster.Event, 3);
}

}  // namespace
