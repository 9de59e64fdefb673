// The model behind the Automata window, fed as the window feeds it: the states
// of the bot's automata, the last transition of each up to the tick shown
// (from the timeline, silent tick transitions included) and how long it stays
// highlighted, and the bot's inputs.
#include <gtest/gtest.h>

#include "bot/botfile.h"
#include "bot/cpuplayer.h"
#include "objects/player.h"
#include "duel_fixture.h"
#include "watch/automata_model.h"
#include "watch/timeline.h"

namespace {

class AutomataModel : public TDuelTest {
 protected:
  void SetUp() override {
    TDuelTest::SetUp();
    Apart();
    sinks_.Watcher = &timeline;
  }

  // The picture of the bot at tick t, with the transitions of the timeline.
  TAutomataPicture Sample(uint64_t t, const TTimeline *from) const {
    return SampleAutomata(game, from, bot->Slot(), t);
  }
  TAutomataPicture Sample(uint64_t t) const { return Sample(t, &timeline); }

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
  TAutomataPicture p = Sample(0);
  ASSERT_TRUE(p.HasAutomata);
  EXPECT_EQ(p.Count, 2);
  EXPECT_EQ(p.Bot, &bot->Bot());
  EXPECT_FALSE(p.Automata[0].Last.Taken);
  EXPECT_FALSE(p.Automata[1].Last.Taken);

  // The enemy enters the view cone in tick 3: Monster 0 -> 2 by its e3 rule
  // (index 2), Attack 0 -> 2 by rule b (index 1) on the entry event e0.
  InTick(3, [&] { bot->HandleEvent(0, 3); });
  p = Sample(3);
  EXPECT_EQ(p.Tick, 3u);
  EXPECT_EQ(p.Automata[0].State, 2);
  EXPECT_EQ(p.Automata[1].State, 2);
  EXPECT_EQ(p.Automata[0].Last, Taken(0, 2, 3, 2, 3));
  EXPECT_EQ(p.Automata[1].Last, Taken(0, 2, 0, 1, 3));
  EXPECT_TRUE(p.Automata[0].Lit && p.Automata[1].Lit);

  // Wounded, then the tick event: Attack 2 -> 3 by rule c, without a log line
  // but on the timeline all the same; the Monster stays in 2.
  InTick(4, [&] {
    bot->OnWounded();
    bot->HandleEvent(1, 1024);
  });
  p = Sample(4);
  EXPECT_EQ(p.Automata[1].State, 3);
  EXPECT_EQ(p.Automata[1].Last, Taken(2, 3, 1024, 2, 4));
  EXPECT_EQ(p.Automata[0].Last, Taken(0, 2, 3, 2, 3));
  EXPECT_FALSE(p.Inputs.Unhurt);

  // The enemy leaves the cone: rule d takes the Attack automaton back to 0,
  // the Monster goes to 1 and starts a look-around.
  InTick(9, [&] { bot->HandleEvent(0, 5); });
  p = Sample(9);
  EXPECT_EQ(p.Automata[0].State, 1);
  EXPECT_EQ(p.Automata[1].State, 0);
  EXPECT_EQ(p.Automata[1].Last, Taken(3, 0, 5, 1, 9));
  EXPECT_EQ(p.Automata[0].Last, Taken(2, 1, 5, 2, 9));
  EXPECT_EQ(p.Inputs.TurnCount, 64);

  // Shown at an earlier tick, the last transitions are those up to it.
  p = Sample(8);
  EXPECT_EQ(p.Automata[1].Last, Taken(2, 3, 1024, 2, 4));
  EXPECT_EQ(p.Automata[0].Last, Taken(0, 2, 3, 2, 3));
  EXPECT_FALSE(Sample(2).Automata[0].Last.Taken);
}

TEST_F(AutomataModel, ATransitionStaysLitForThirteenTicks) {
  InTick(10, [&] { bot->HandleEvent(0, 1); });
  for (uint64_t t = 10; t < 10 + HighlightTicks; ++t) EXPECT_TRUE(Sample(t).Automata[0].Lit) << t;
  const TAutomataPicture later = Sample(10 + HighlightTicks);
  EXPECT_FALSE(later.Automata[0].Lit);
  EXPECT_EQ(later.Automata[0].Last, Taken(0, 1, 1, 0, 10)) << "the last transition is kept";
  EXPECT_FALSE(Sample(10, nullptr).Automata[0].Last.Taken) << "no timeline, no transitions";
}

TEST_F(AutomataModel, InputsAreTheBotsSensorsAndMemories) {
  EXPECT_EQ(Sample(0).Inputs, (TBotInputs{true, 0, false, false, false, false, false}));

  human->X = 240;  // 40 pixels ahead: in sight and near
  human->Y = 100;
  bot->TurnCount = 7;
  bot->EnemyWasVisible = true;
  EXPECT_EQ(Sample(0).Inputs, (TBotInputs{true, 7, true, true, true, false, false}));

  bot->Tick();  // the bot remembers its nearness
  EXPECT_TRUE(Sample(1).Inputs.EnemyWasNear);

  // Heading right toward the walls beyond the arena's right edge (x 512 on):
  // a step from 510 would end at 512.1, one from 509 at 511.1.
  bot->X = 510;
  EXPECT_TRUE(Sample(1).Inputs.Blocked);
  bot->X = 509;
  EXPECT_FALSE(Sample(1).Inputs.Blocked);
}

TEST_F(AutomataModel, WithoutABotOrItsEnemyThereIsNothingToShow) {
  const int slot = bot->Slot();
  delete bot;
  EXPECT_FALSE(SampleAutomata(game, &timeline, slot, 0).HasAutomata);
  EXPECT_FALSE(SampleAutomata(game, &timeline, human->Slot(), 0).HasAutomata) << "a human player has none";
  bot = new TCPUPlayer(game);
  ASSERT_EQ(bot->Slot(), slot);
  EXPECT_TRUE(Sample(0).HasAutomata);
  // A bot with no enemy runs no automaton.
  delete human;
  human = nullptr;
  const TCPUPlayer *alone = new TCPUPlayer(game);
  EXPECT_FALSE(SampleAutomata(game, &timeline, alone->Slot(), 0).HasAutomata);
}

}  // namespace

namespace {

// A bot that binds the new words shows them too, at the tick shown, and the
// timeline has what it heard of its missiles (e8, e9) among the shots.
TEST_F(AutomataModel, ABotThatPerceivesMoreShowsItsNewInputsAndTheTimelineWhatItHeard) {
  EXPECT_FALSE(Sample(0).Inputs.Perceives) << "the built-in bot shows the seven inputs it always did";
  delete bot;
  bot = new TCPUPlayer(game, ParseBot("automaton Top \"Верх\"\n"
                                      "  input x1 = EnemyLeft\n"
                                      "  input x2 = After 3\n"
                                      "  action z1 = turn-left\n"
                                      "  state 0 \"s\"\n"
                                      "    on e9 / z1\n",
                                      "p.bot"));
  Put(bot, 100, 200, 0);
  Put(human, 300, 150);  // ahead and above: left of the heading
  TAutomataPicture p = Sample(0);
  EXPECT_TRUE(p.Inputs.Perceives);
  EXPECT_TRUE(p.Inputs.EnemyLeft);
  EXPECT_FALSE(p.Inputs.EnemyRight);
  EXPECT_FALSE(p.Inputs.ClearShot);
  EXPECT_TRUE(p.Inputs.Counts);
  EXPECT_EQ(p.Inputs.Automata, 1);
  InTick(1, [&] { bot->Tick(); });
  InTick(2, [&] { bot->Tick(); });
  EXPECT_EQ(Sample(2).Inputs.InState[0], 2);
  human->Y = 200;
  EXPECT_TRUE(Sample(2).Inputs.ClearShot);

  // Up and out across the top edge: e9, on the timeline as the bot heard it.
  Put(bot, 100, 30, 16);
  bot->ReloadCount = ReloadTicks;
  InTick(3, [&] {
    bot->Fire();
    for (int i = 0; i < 20; ++i)
      for (int s = game.HighestSlot(); s >= 0; --s)
        if (TGameObject *o = game.GameObjects[static_cast<size_t>(s)]; o && !o->AsPlayer()) o->Tick();
  });
  ASSERT_GT(timeline.Size(), 0u);
  const TTimelineEntry &heard = timeline[timeline.Size() - 1];
  EXPECT_EQ(heard.Kind, TTimelineEntry::Missed);
  EXPECT_TRUE(Shows(ShowShots, heard));
  EXPECT_FALSE(Shows(ShowHits | ShowTransitions, heard));
  EXPECT_EQ(TTimeline::Text(game, heard),
            bot->GetName() + " heard e9: its Снаряд" + std::to_string(heard.Number) + " missed (a wall, or off the arena)");
}

}  // namespace
