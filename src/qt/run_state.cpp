/*
 * Words the session's run state for two places, a status line and a caption. Both functions turn
 * the shown tick into text and then choose a sentence by state. LookingBack breaks out of the
 * switch, so the return after it serves that state, the only one that also names the latest tick.
 */
#include "qt/run_state.h"

std::string StatusText(const TSession &session) {
  const std::string tick = "tick " + std::to_string(session.Shown());
  switch (session.RunState()) {
    case TSession::TRunState::ReplayEnded:
      // Result() is read only for a match; a plain replay gets the neutral wording.
      return session.Match() ? tick + ": the game is over: " + session.Result() + ". B steps back, Escape quits"
                             : tick + ": the replay has ended. B steps back, Escape quits";
    case TSession::TRunState::Running: return tick + ": running. P pauses";
    case TSession::TRunState::Paused: return tick + ": paused. P resumes, N steps, B steps back";
    case TSession::TRunState::LookingBack: break;
  }
  // With tick 120 shown and 300 the latest, this starts "tick 120 of 300".
  return tick + " of " + std::to_string(session.Latest()) +
         ": looking back. P plays on from here, dropping the later ticks; N and B step";
}

std::string StateCaption(const TSession &session) {
  const std::string tick = std::to_string(session.Shown());
  switch (session.RunState()) {
    case TSession::TRunState::ReplayEnded:
      return (session.Match() ? "game over at tick " + tick + ": " + session.Result() : "replay ended at tick " + tick) +
             " (B steps back, Esc quits)";
    case TSession::TRunState::Running: return "";
    case TSession::TRunState::Paused: return "paused at tick " + tick + " (P resumes, N steps, B steps back)";
    case TSession::TRunState::LookingBack: break;
  }
  return "looking back: tick " + tick + " of " + std::to_string(session.Latest()) +
         " (P plays on from here, N steps, B steps back)";
}
