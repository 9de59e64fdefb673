// The timeline: what it takes (transitions of both automata, shots, wounds,
// kills, each with its tick, only in ticks played for the first time), the
// words it shows them in (what hit a player included), and dropping what came
// after a tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bot/cpuplayer.h"
#include "duel_fixture.h"
#include "watch/timeline.h"

namespace {

class Timeline : public TDuelTest {
 protected:
  void SetUp() override {
    TDuelTest::SetUp();
    sinks_.Watcher = &timeline;
  }
  std::vector<std::string> Texts(unsigned kinds = ShowEverything) const {
    std::vector<std::string> out;
    for (size_t i = 0; i < timeline.Size(); ++i)
      if (Shows(kinds, timeline[i]))
        out.push_back(std::to_string(timeline[i].Tick) + " " + TTimeline::Text(game, timeline[i]));
    return out;
  }
  TTimeline timeline;
};

TEST_F(Timeline, TakesTransitionsShotsWoundsAndKillsInTheOrderTheyHappen) {
  Apart();
  bot->HandleEvent(0, 3);  // outside a tick: not taken
  bot->HandleEvent(0, 6);
  EXPECT_EQ(timeline.Size(), 0u);

  timeline.BeginTick(7);
  human->ReloadCount = 9;
  human->Fire();  // the bot hears it: e1, 0 -> 1
  timeline.EndTick();
  timeline.BeginTick(9);
  bot->HandleEvent(0, 3);  // 1 -> 2, the Attack automaton starts
  // The missile flies into the bot: wounded, e2.
  TGameObject *missile = game.GameObjects.back();
  Put(missile, bot->X - 10, bot->Y, 0);
  missile->Tick();
  bot->HandleEvent(1, 1024);  // wounded: 2 -> 3, silently
  timeline.EndTick();
  timeline.BeginTick(12);
  // The human player, with a life left, touches the bot: bodies that touch
  // wound both, the human player first, who is killed (the bot hears e6).
  human->Lives = 1;
  Put(human, bot->X + 4, bot->Y);
  human->CheckContacts();
  timeline.EndTick();

  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "7 Игрок-человек fired Снаряд1",
                         "7 Monster 0 -> 1 on e1 (enemy fired or came near unseen)",
                         "9 Monster 1 -> 2 on e3 (enemy in sight)",
                         "9 Attack 0 -> 2 on e0 (start: on entering Monster's state 2 (attacks))",
                         "9 Бот0 was wounded by Снаряд1 of Игрок-человек, 3 lives left",
                         "9 Attack 2 -> 3 on e1024 (tick: every tick while in Monster's state 2 (attacks))",
                         "12 Игрок-человек was killed by touching Бот0 (bodies that touch wound both) and placed anew",
                         "12 Attack 3 -> 0 on e6 (enemy killed)",
                         "12 Monster 2 -> 0 on e6 (enemy killed)",
                         "12 Бот0 was wounded by touching Игрок-человек (bodies that touch wound both), 2 lives left",
                         "12 Monster 0 -> 1 on e2 (wounded)",
                     }));
}

TEST_F(Timeline, KindsNarrowWhatIsShown) {
  Apart();
  timeline.BeginTick(1);
  human->ReloadCount = 9;
  human->Fire();
  bot->Hit({1, human->Slot()});
  bot->Lives = 1;
  bot->Hit({-1, human->Slot()});
  timeline.EndTick();
  EXPECT_EQ(Texts(ShowShots), (std::vector<std::string>{"1 Игрок-человек fired Снаряд1"}));
  EXPECT_EQ(Texts(ShowHits),
            (std::vector<std::string>{
                "1 Бот0 was wounded by Снаряд1 of Игрок-человек, 3 lives left",
                "1 Бот0 was killed by touching Игрок-человек (bodies that touch wound both) and placed anew"}));
  const auto transitions = Texts(ShowTransitions);
  ASSERT_FALSE(transitions.empty());
  for (const std::string &t : transitions) EXPECT_EQ(t.find("Monster"), 2u) << t;
  EXPECT_EQ(Texts(ShowShots | ShowHits).size(), 3u);
  EXPECT_TRUE(Texts(0).empty());
}

TEST_F(Timeline, FindsTheLastEntriesUpToATickAndDropsTheLaterOnes) {
  Apart();
  auto transitionIn = [&](uint64_t t, int32_t e) {
    timeline.BeginTick(t);
    bot->HandleEvent(0, e);
    timeline.EndTick();
  };
  transitionIn(5, 1);   // Monster 0 -> 1
  transitionIn(8, 3);   // 1 -> 2, Attack 0 -> 2
  transitionIn(20, 5);  // 2 -> 1, Attack 2 -> 0
  ASSERT_EQ(timeline.Size(), 5u);
  EXPECT_EQ(timeline.LastUpTo(4), -1);
  EXPECT_EQ(timeline.LastUpTo(5), 0);
  EXPECT_EQ(timeline.LastUpTo(19), 2);
  EXPECT_EQ(timeline.LastUpTo(1000), 4);
  EXPECT_EQ(timeline.LastTransition(bot->Slot(), 0, 7)->To, 1);
  EXPECT_EQ(timeline.LastTransition(bot->Slot(), 1, 19)->To, 2);
  EXPECT_EQ(timeline.LastTransition(bot->Slot(), 1, 7), nullptr);

  EXPECT_EQ(timeline.TakeUnchanged(), 5u) << "nothing dropped since the last look";
  timeline.Truncate(8);
  EXPECT_EQ(timeline.Size(), 3u);
  EXPECT_EQ(timeline.LastTransition(bot->Slot(), 1, 1000)->Tick, 8u);
  EXPECT_EQ(timeline.LastTransition(bot->Slot(), 0, 1000)->Tick, 8u);
  transitionIn(10, 3);  // the Monster stands in 1 (the game was not taken back): 1 -> 2, Attack 0 -> 2
  transitionIn(11, 5);
  EXPECT_EQ(timeline.Size(), 7u);
  EXPECT_EQ(timeline.TakeUnchanged(), 3u) << "the entries after the third stand for other ones now";
  EXPECT_EQ(timeline.TakeUnchanged(), 7u);
}

}  // namespace
