/*
 * Puts a session's run state, the tick shown and the speed into words: a long text with the kills
 * and the keys, and a shorter caption. Both functions switch on the same run state and return from
 * within its cases; looking back alone breaks out, so the return after the switch is its text.
 * Nothing is remembered between calls, so a text is only as fresh as the session and speed handed
 * in.
 */
#include "qt/run_state.h"

#include <array>

#include "bot/cpuplayer.h"  // the players, whose names it says

std::string SpeedWords(int speed) {
  return speed == FastestSpeed ? "as fast as the machine can" : std::to_string(speed) + "x";
}

namespace {

// "Kills: Игрок-человек 0, Бот0 1", the players of slots 0 and 1.
std::string KillsWords(const TSession &session) {
  const TGame &game = session.Game();
  const std::array<uint64_t, 2> kills = session.Kills();
  std::string words;
  for (int slot = 0; slot < 2 && slot <= game.HighestSlot(); ++slot) {
    // Slots 0 and 1 hold the players, placed anew when killed, never freed.
    const TGameObject *player = game.GameObjects[static_cast<size_t>(slot)];
    // The separator below asks whether words is empty, not which slot it is, so with slot 0 empty
    // the player of slot 1 still opens the list with "Kills: ".
    if (!player) continue;
    words += (words.empty() ? "Kills: " : ", ") + player->GetName() + " " + std::to_string(kills[static_cast<size_t>(slot)]);
  }
  // The closing ". " comes along with the kills, so the callers join the result in unasked;
  // without players it adds nothing, not even a stray full stop.
  return words.empty() ? words : words + ". ";
}

// "running at 4x", "running as fast as the machine can".
std::string Running(int speed) {
  // The fastest speed has no number: with "at" it would read "running at as fast as the machine
  // can".
  return speed == FastestSpeed ? "running " + SpeedWords(speed) : "running at " + SpeedWords(speed);
}

const std::string JumpKeys = "W, K, T show the next wound, kill, transition (Q, J, R the previous)";

}  // namespace

std::string StatusText(const TSession &session, int speed) {
  const std::string tick = "tick " + std::to_string(session.Shown());
  const std::string kills = KillsWords(session);
  switch (session.RunState()) {
    case TSession::TRunState::ReplayEnded:
      return session.Match() ? tick + ": the game is over: " + session.Result() + ". B steps back, Escape quits"
                             : tick + ": the replay has ended. " + kills + "B steps back, Escape quits";
    case TSession::TRunState::Running:
      return speed == 1 ? tick + ": running. " + kills + "P pauses; 2, 3, 4, 5 play faster"
                        : tick + ": " + Running(speed) + ". " + kills + "P pauses; 1 plays at 1x";
    case TSession::TRunState::Paused:
      return tick + ": paused. " + kills + "P resumes, N steps, B steps back; " + JumpKeys;
    case TSession::TRunState::LookingBack: break;
  }
  return tick + " of " + std::to_string(session.Latest()) + ": looking back. " + kills +
         "P plays on from here, dropping the later ticks; N and B step; " + JumpKeys;
}

std::string StateCaption(const TSession &session, int speed) {
  const std::string tick = std::to_string(session.Shown());
  switch (session.RunState()) {
    case TSession::TRunState::ReplayEnded:
      return (session.Match() ? "game over at tick " + tick + ": " + session.Result() : "replay ended at tick " + tick) +
             " (B steps back, Esc quits)";
    // No tick here, so the caption stays the same from frame to frame until the speed or the state
    // changes.
    case TSession::TRunState::Running: return speed == 1 ? "" : Running(speed) + " (1 plays at 1x)";
    case TSession::TRunState::Paused: return "paused at tick " + tick + " (P resumes, N steps, B steps back)";
    case TSession::TRunState::LookingBack: break;
  }
  return "looking back: tick " + tick + " of " + std::to_string(session.Latest()) +
         " (P plays on from here, N steps, B steps back)";
}
