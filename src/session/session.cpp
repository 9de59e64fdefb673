#include "session/session.h"

#include <algorithm>

#include "bot/botfile.h"
#include "game/compare.h"
#include "game/frame.h"
#include "replay/lineup.h"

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
  fingerprints_.push_back(Fingerprint(game_));
}

TSession::~TSession() = default;

TScript TSession::Recording() const {
  TScript script = history_.Script();
  CarryBots(script, lineup_);
  return script;
}

TSession::TRunState TSession::RunState() const {
  if (ReplayEnded()) return TRunState::ReplayEnded;
  if (!paused_) return TRunState::Running;
  return AtLatest() ? TRunState::Paused : TRunState::LookingBack;
}

bool TSession::PlayTick(unsigned held, bool quiet) {
  Branch();
  unsigned keys = 0;
  if (!keys_->Next(held, keys)) return false;
  history_.Record(keys);
  game_.Log = quiet ? nullptr : log_;
  game_.Watcher = &timeline_;
  struct TTickScope {
    TSession &session;
    ~TTickScope() {
      session.timeline_.EndTick();
      session.game_.Log = session.log_;
      session.game_.Watcher = nullptr;
    }
  } scope{*this};
  timeline_.BeginTick(game_.Ticks + 1);
  // The fingerprint of every tick played, also of one that an error cut short.
  struct TPrintScope {
    TSession &session;
    ~TPrintScope() { session.fingerprints_.push_back(Fingerprint(session.game_)); }
  };
  {
    TPrintScope print{*this};
    ::PlayTick(game_, keys);
  }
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
  if (snapshots_.empty()) return;  // closed: nothing to show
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
  fingerprints_.resize(t + 1);
  snapshots_.erase(snapshots_.upper_bound(t), snapshots_.end());
  timeline_.Truncate(t);
  keys_->Seek(t);
}

void TSession::Close() {
  paused_ = true;
  snapshots_.clear();
  game_.FreeAllObjects();
}

TSession::TReload TSession::Reload() {
  TReload result;
  TLineup lineup = lineup_;
  for (auto *bot : {&lineup.Slot0, &lineup.Slot1}) {
    if (!*bot || (*bot)->File.empty()) continue;
    const std::string file((*bot)->File);
    try {
      *bot = LoadBot(file);
    } catch (const EBotError &e) {
      result.Error = e.what();
      return result;
    }
    result.Files.push_back(file);
  }
  if (result.Files.empty()) {
    result.Error = "no bot of this game was read from a file (start the game with --bot FILE to reload one)";
    return result;
  }
  TReload played = Reload(lineup);
  played.Files = result.Files;
  return played;
}

TSession::TReload TSession::Reload(const TLineup &lineup) {
  TReload result;
  const uint64_t t = Shown();
  result.Tick = t;
  Branch();
  paused_ = true;
  // The new game, from the start, quietly but watched: the timeline, the
  // snapshots and the fingerprints become the new game's.
  TGame game;
  StartGame(game, history_.Seed(), lineup);
  std::map<uint64_t, TGame> snapshots;
  std::vector<uint64_t> fingerprints;
  fingerprints.reserve(t + 1);
  timeline_.Clear();
  game.Watcher = &timeline_;
  const auto compare = [&](uint64_t tick) {
    const uint64_t print = Fingerprint(game);
    fingerprints.push_back(print);
    if (result.FirstDifference || print == fingerprints_[tick]) return;
    result.FirstDifference = tick;
    // The old game at that tick, from its last snapshot before it.
    TGame old = std::prev(snapshots_.upper_bound(tick))->second;
    old.Log = nullptr;
    old.Watcher = nullptr;
    PlayQuietly(old, history_, tick);
    result.Difference = Differences(old, game);
  };
  snapshots.emplace(0, game);
  compare(0);
  while (game.Ticks < t) {
    timeline_.BeginTick(game.Ticks + 1);
    try {
      ::PlayTick(game, history_.KeysOf(game.Ticks + 1));
    } catch (const std::exception &) {
      // As in any frame: the error ended its tick.
    }
    timeline_.EndTick();
    compare(game.Ticks);
    if (game.Ticks % snapshotTicks_ == 0) snapshots.insert_or_assign(game.Ticks, game);
  }
  game.Watcher = nullptr;
  game.Log = log_;
  lineup_ = lineup;
  game_ = std::move(game);
  snapshots_ = std::move(snapshots);
  fingerprints_ = std::move(fingerprints);
  return result;
}
