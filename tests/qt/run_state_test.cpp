// How the run stands in the windows' words, which name the keys: the main
// window's caption and the status line under the Automata window's graphs.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bot/builtin.h"
#include "game_fixture.h"
#include "qt/run_state.h"
#include "replay/script.h"
#include "session/session.h"
#include "world/keys.h"

namespace {

class RunStateWords : public TGameTest {
 protected:
  RunStateWords() {
    script_.Seed = 7;
    script_.Runs = {{25, KeyUp}, {15, KeyLeft | KeyFire}};  // 40 ticks
  }
  TSession::TSetup Setup(const TScript *replay) const {
    TSession::TSetup setup;
    setup.Seed = 7;
    setup.Replay = replay;
    setup.Every = 16;
    return setup;
  }
  TScript script_;
};

TEST_F(RunStateWords, EachStateSaysItsTicksAndItsKeys) {
  struct TCase {
    const char *Name;
    std::function<void(TSession &)> Bring;
    TSession::TRunState State;
    std::string Caption, Status;
  };
  const std::string kills = "Kills: Игрок-человек 0, Бот0 0. ";
  const std::string jumps = "W, K, T show the next wound, kill, transition (Q, J, R the previous)";
  const TCase cases[] = {
      {"running", [](TSession &s) { ASSERT_TRUE(s.PlayTick(0).Played); }, TSession::TRunState::Running, "",
       "tick 1: running. " + kills + "P pauses; 2, 3, 4, 5 play faster"},
      {"paused", [](TSession &s) { s.OpenAt(39); }, TSession::TRunState::Paused,
       "paused at tick 39 (P resumes, N steps, B steps back)",
       "tick 39: paused. " + kills + "P resumes, N steps, B steps back; " + jumps},
      {"paused at the start", [](TSession &s) { s.OpenAt(0); }, TSession::TRunState::Paused,
       "paused at tick 0 (P resumes, N steps, B steps back)",
       "tick 0: paused. " + kills + "P resumes, N steps, B steps back; " + jumps},
      {"looking back",
       [](TSession &s) {
         s.OpenAt(30);
         s.Show(12);
       },
       TSession::TRunState::LookingBack, "looking back: tick 12 of 30 (P plays on from here, N steps, B steps back)",
       "tick 12 of 30: looking back. " + kills + "P plays on from here, dropping the later ticks; N and B step; " +
           jumps},
      {"the replay's end", [](TSession &s) { s.OpenAt(40); }, TSession::TRunState::ReplayEnded,
       "replay ended at tick 40 (B steps back, Esc quits)",
       "tick 40: the replay has ended. " + kills + "B steps back, Escape quits"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TSession session(Setup(&script_));
    c.Bring(session);
    ASSERT_EQ(session.RunState(), c.State);
    EXPECT_EQ(StateCaption(session), c.Caption);
    EXPECT_EQ(StatusText(session), c.Status);
  }
}

// Faster than 1x, the caption says so too, and how to go back to 1x.
TEST_F(RunStateWords, TheSpeedIsSaidWhileRunning) {
  TSession session(Setup(&script_));
  ASSERT_TRUE(session.PlayTick(0).Played);
  const std::string kills = "Kills: Игрок-человек 0, Бот0 0. ";
  const struct {
    int Speed;
    std::string Caption, Status;
  } cases[] = {
      {2, "running at 2x (1 plays at 1x)", "tick 1: running at 2x. " + kills + "P pauses; 1 plays at 1x"},
      {16, "running at 16x (1 plays at 1x)", "tick 1: running at 16x. " + kills + "P pauses; 1 plays at 1x"},
      {FastestSpeed, "running as fast as the machine can (1 plays at 1x)",
       "tick 1: running as fast as the machine can. " + kills + "P pauses; 1 plays at 1x"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(StateCaption(session, c.Speed), c.Caption);
    EXPECT_EQ(StatusText(session, c.Speed), c.Status);
  }
  // Paused, the speed is for later: the words are those of any pause.
  session.Pause();
  EXPECT_EQ(StateCaption(session, 16), "paused at tick 1 (P resumes, N steps, B steps back)");
}

// A game of two bots to its last tick, as a tournament plays it: its end
// says who won (the kills counted as a tournament counts them: see the
// tournament's tests).
TEST_F(RunStateWords, TheEndOfAMatchSaysWhoWon) {
  TScript match;
  match.Seed = 7;
  match.Runs = {{40, 0}};
  TSession::TSetup setup = Setup(&match);
  setup.Lineup = {BuiltinBotShared(), BuiltinBotShared()};
  setup.Match = true;
  TSession session(setup);
  session.OpenAt(40);
  ASSERT_EQ(session.RunState(), TSession::TRunState::ReplayEnded);
  EXPECT_EQ(session.Result(), "a draw 0:0");
  EXPECT_EQ(StateCaption(session), "game over at tick 40: a draw 0:0 (B steps back, Esc quits)");
  EXPECT_EQ(StatusText(session), "tick 40: the game is over: a draw 0:0. B steps back, Escape quits");
}

}  // namespace
