#include "session/session.h"

#include <algorithm>

#include "game/frame.h"

TSession::TSession(const TSetup &setup)
    : lineup_(setup.Lineup),
      log_(setup.Log),
      history_(setup.Seed),
      snapshotTicks_(std::max<uint64_t>(setup.Every, 1)) {
  if (setup.Replay)
    keys_ = std::make_unique<TScriptKeys>(*setup.Replay);
  else
    keys_ = std::make_unique<TKeyboardKeys>();
  game_.Log = log_;
  StartGame(game_, setup.Seed, lineup_);
  snapshots_.emplace(0, game_);
}

TSession::~TSession() = default;

TSession::TRunState TSession::RunState() const {
  if (ReplayEnded()) return TRunState::ReplayEnded;
  if (!paused_) return TRunState::Running;
  return AtLatest() ? TRunState::Paused : TRunState::LookingBack;
}

std::string TSession::StatusText() const {
  const std::string tick = "tick " + std::to_string(Shown());
  switch (RunState()) {
    case TRunState::ReplayEnded: return tick + ": the replay has ended. B steps back, Escape quits";
    case TRunState::Running: return tick + ": running. P pauses";
    case TRunState::Paused: return tick + ": paused. P resumes, N steps, B steps back";
    case TRunState::LookingBack: break;
  }
  return tick + " of " + std::to_string(Latest()) +
         ": looking back. P plays on from here, dropping the later ticks; N and B step";
}

std::string TSession::StateCaption() const {
  const std::string tick = std::to_string(Shown());
  switch (RunState()) {
    case TRunState::ReplayEnded: return "replay ended at tick " + tick + " (B steps back, Esc quits)";
    case TRunState::Running: return "";
    case TRunState::Paused: return "paused at tick " + tick + " (P resumes, N steps, B steps back)";
    case TRunState::LookingBack: break;
  }
  return "looking back: tick " + tick + " of " + std::to_string(Latest()) +
         " (P plays on from here, N steps, B steps back)";
}

bool TSession::PlayTick(unsigned held, bool quiet) {
  Branch();
  unsigned keys = 0;
  if (!keys_->Next(held, keys)) {
    ended_ = true;
    return false;
  }
  history_.Record(keys);
  game_.Log = quiet ? nullptr : log_;
  game_.Watcher = quiet ? nullptr : &timeline_;
  struct TTickScope {
    TSession &session;
    ~TTickScope() {
      session.timeline_.EndTick();
      session.game_.Log = session.log_;
      session.game_.Watcher = nullptr;
    }
  } scope{*this};
  timeline_.BeginTick(game_.Ticks + 1);
  ::PlayTick(game_, keys);
  // After a whole tick only: one that an error cut short is not taken.
  if (game_.Ticks % snapshotTicks_ == 0) snapshots_.insert_or_assign(game_.Ticks, game_);
  return true;
}

bool TSession::Resume() {
  if (!paused_) return true;
  if (ReplayEnded()) return false;  // nothing left to play
  // Playing on from a tick looked back at drops the ticks after it.
  Branch();
  paused_ = false;
  return true;
}

void TSession::TogglePause() {
  if (paused_)
    Resume();
  else
    Pause();
}

void TSession::StepForward(unsigned held) {
  if (!paused_) return;
  if (AtLatest())
    PlayTick(held);
  else
    Show(Shown() + 1);
}

void TSession::StepBack() {
  if (!paused_ || Shown() == 0) return;
  Show(Shown() - 1);
}

void TSession::Show(uint64_t t) {
  paused_ = true;
  t = std::min(t, Latest());
  if (t == Shown()) return;
  // The last snapshot up to t; there is always the one of tick 0.
  const auto snapshot = std::prev(snapshots_.upper_bound(t));
  if (t < Shown() || snapshot->first > Shown()) {
    game_ = snapshot->second;
    game_.Log = log_;
    game_.Watcher = nullptr;
  }
  PlayQuietly(game_, history_, t);
}

void TSession::OpenAt(uint64_t t) {
  paused_ = true;
  while (Latest() < t) {
    bool played = true;
    try {
      played = PlayTick(0, true);
    } catch (const std::exception &) {
      // Played quietly: the error ended its tick, as in any frame.
    }
    if (!played) break;
  }
}

void TSession::Branch() {
  if (AtLatest()) return;
  const uint64_t t = Shown();
  history_.Truncate(t);
  snapshots_.erase(snapshots_.upper_bound(t), snapshots_.end());
  timeline_.Truncate(t);
  keys_->Seek(t);
  ended_ = false;
}

void TSession::Close() {
  paused_ = true;
  snapshots_.clear();
  game_.FreeAllObjects();
}
