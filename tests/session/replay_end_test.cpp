// The end of a replay is known as soon as the script's last tick is played or
// opened at, not only once one more tick has been asked for: the run state
// and Resume say so there (the windows' words for it are tested with them); looking back or branching from an
// earlier tick leaves the end; the keyboard never ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game_fixture.h"
#include "replay/script.h"
#include "session/session.h"
#include "world/keys.h"

namespace {

class ReplayEnd : public TGameTest {
 protected:
  ReplayEnd() {
    script_.Seed = 7;
    script_.Runs = {{25, KeyUp}, {15, KeyLeft | KeyFire}};  // 40 ticks
  }
  TSession::TSetup SessionSetup(const TScript *replay) const {
    TSession::TSetup setup;
    setup.Seed = 7;
    setup.Replay = replay;
    setup.Every = 16;
    return setup;
  }
  static void ExpectEnded(const TSession &session, uint64_t tick) {
    EXPECT_TRUE(session.Ended());
    EXPECT_TRUE(session.ReplayEnded());
    EXPECT_EQ(session.RunState(), TSession::TRunState::ReplayEnded);
    EXPECT_EQ(session.Shown(), tick);
    EXPECT_EQ(session.Latest(), tick);
  }

  TScript script_;
};

TEST_F(ReplayEnd, PlayedToTheLastTickTheReplayHasEndedThere) {
  TSession session(SessionSetup(&script_));
  for (int t = 1; t < 40; ++t) ASSERT_TRUE(session.PlayTick(0).Played);
  EXPECT_FALSE(session.Ended()) << "one tick is left";
  EXPECT_EQ(session.RunState(), TSession::TRunState::Running);
  ASSERT_TRUE(session.PlayTick(0).Played);
  ExpectEnded(session, 40);
  session.Pause();
  EXPECT_FALSE(session.Resume()) << "nothing left to play";
  EXPECT_FALSE(session.PlayTick(0).Played);
  ExpectEnded(session, 40);
}

TEST_F(ReplayEnd, OpenedAtTheLastTickTheReplayHasEndedThere) {
  struct TCase {
    uint64_t At;
    bool Ended;
    TSession::TRunState State;
  };
  const TCase cases[] = {
      {0, false, TSession::TRunState::Paused},
      {39, false, TSession::TRunState::Paused},
      {40, true, TSession::TRunState::ReplayEnded},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.At);
    TSession session(SessionSetup(&script_));
    session.OpenAt(c.At);
    EXPECT_TRUE(session.Paused());
    EXPECT_EQ(session.Shown(), c.At);
    EXPECT_EQ(session.ReplayEnded(), c.Ended);
    EXPECT_EQ(session.RunState(), c.State);
    EXPECT_EQ(session.Resume(), !c.Ended);
  }

  // From the end: looking back leaves it, coming back to the last tick finds
  // it again, and a branch from an earlier tick has ticks to play again.
  TSession session(SessionSetup(&script_));
  session.OpenAt(40);
  session.StepBack();
  EXPECT_TRUE(session.Ended()) << "the script is still played to its end";
  EXPECT_FALSE(session.ReplayEnded());
  EXPECT_EQ(session.RunState(), TSession::TRunState::LookingBack);
  session.StepForward(0);
  ExpectEnded(session, 40);
  session.Show(30);
  session.Branch();
  EXPECT_FALSE(session.Ended());
  EXPECT_EQ(session.RunState(), TSession::TRunState::Paused);
  for (int t = 31; t <= 40; ++t) ASSERT_TRUE(session.PlayTick(0).Played);
  ExpectEnded(session, 40);
}

TEST_F(ReplayEnd, AnEmptyScriptHasEndedAtItsStartAndTheKeyboardNeverEnds) {
  const TScript empty{};
  TSession replay(SessionSetup(&empty));
  ExpectEnded(replay, 0);

  TSession keyboard(SessionSetup(nullptr));
  keyboard.OpenAt(40);
  EXPECT_FALSE(keyboard.Ended());
  EXPECT_EQ(keyboard.RunState(), TSession::TRunState::Paused);
  EXPECT_TRUE(keyboard.Resume());
}

}  // namespace
