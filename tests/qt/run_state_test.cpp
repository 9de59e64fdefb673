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
  const TCase cases[] = {
      {"running", [](TSession &s) { ASSERT_TRUE(s.PlayTick(0).Played); }, TSession::TRunState::Running, "",
       "tick 1: running. P pauses"},
      {"paused", [](TSession &s) { s.OpenAt(39); }, TSession::TRunState::Paused,
       "paused at tick 39 (P resumes, N steps, B steps back)", "tick 39: paused. P resumes, N steps, B steps back"},
      {"paused at the start", [](TSession &s) { s.OpenAt(0); }, TSession::TRunState::Paused,
       "paused at tick 0 (P resumes, N steps, B steps back)", "tick 0: paused. P resumes, N steps, B steps back"},
      {"looking back",
       [](TSession &s) {
         s.OpenAt(30);
         s.Show(12);
       },
       TSession::TRunState::LookingBack, "looking back: tick 12 of 30 (P plays on from here, N steps, B steps back)",
       "tick 12 of 30: looking back. P plays on from here, dropping the later ticks; N and B step"},
      {"the replay's end", [](TSession &s) { s.OpenAt(40); }, TSession::TRunState::ReplayEnded,
       "replay ended at tick 40 (B steps back, Esc quits)", "tick 40: the replay has ended. B steps back, Escape quits"},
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
