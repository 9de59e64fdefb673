#pragma once
// What the Automata window shows, kept apart from the drawing so that it can
// be checked without a screen: the states of the bot's two automata, the last
// transition each has taken and the bot's inputs.
//
// The bot is the first CPU player in the registry. While the model lives it
// watches every automaton's transitions and keeps the last one of each of the
// bot's two automata (a few stores, nothing drawn); everything else is read
// once per frame, by FrameDone from the main window's frame, or by Sample.
#include <cstdint>

#include "bot/automaton.h"

class TCPUPlayer;

struct TTakenTransition {
  bool Taken = false;  // False until the automaton takes its first transition
  int32_t From = NoState, To = NoState, Event = 0;
  int Rule = -1;       // index in the rules of From
  uint64_t Frame = 0;  // the model's frame count when it was taken
  bool operator==(const TTakenTransition &) const = default;
};

struct TBotInputs {
  bool Unhurt = true;
  int32_t TurnCount = 0;
  bool EnemyInSight = false;
  bool EnemyNear = false;
  bool EnemyWasVisible = false;
  bool EnemyWasNear = false;
  bool operator==(const TBotInputs &) const = default;
};

// Everything the window draws; equal pictures need no new drawing.
struct TAutomataPicture {
  bool HasAutomata = false;  // a CPU player with its automata is registered
  int32_t MonsterState = 0;
  int32_t AttackState = 0;
  TTakenTransition Monster, Attack;  // the last transition of each
  bool MonsterLit = false;           // that transition is still highlighted
  bool AttackLit = false;
  TBotInputs Inputs;
  bool operator==(const TAutomataPicture &) const = default;
};

class TAutomataModel {
 public:
  // A transition stays highlighted for the frame it was taken in and the
  // next 12: 13 frames of 40 ms, just over half a second of play.
  static constexpr uint64_t HighlightFrames = 13;

  TAutomataModel();
  TAutomataModel(const TAutomataModel &) = delete;
  TAutomataModel &operator=(const TAutomataModel &) = delete;

  // After the ticks of a frame: counts the frame, then samples.
  void FrameDone();
  // Counts a frame without sampling (nobody looks at the picture).
  void CountFrame() { ++frame_; }
  // Reads the states and the inputs of the bot now: the first CPU player of
  // the registry.
  void Sample();

  const TAutomataPicture &Picture() const { return picture_; }
  TCPUPlayer *Bot() const { return bot_; }
  // Frames counted so far.
  uint64_t Frame() const { return frame_; }

 private:
  void Taken(const TTransition &t);

  TTransitionWatch watch_;
  TCPUPlayer *bot_ = nullptr;
  uint64_t frame_ = 0;
  TTakenTransition monster_, attack_;
  TAutomataPicture picture_;
};
