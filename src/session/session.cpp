#include "session/session.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "bot/botfile.h"
#include "game/compare.h"
#include "game/frame.h"
#include "replay/lineup.h"
#include "session/rule_difference.h"

TSession::TSession(const TSetup &setup)
    : lineup_(setup.Lineup),
      log_(setup.Log),
      history_(setup.Seed),
      match_(setup.Match),
      program_(setup.Program),
      replayWord_(setup.ReplayWord),
      snapshotTicks_(std::max<uint64_t>(setup.Every, 1)),
      maxSnapshots_(std::max<size_t>(setup.Most, 2)),
      maxPrints_(std::max<size_t>(setup.MostPrints, 2)) {
  if (setup.Replay)
    keys_ = std::make_unique<TScriptKeys>(*setup.Replay);
  else
    keys_ = std::make_unique<TKeyboardKeys>();
  StartGame(game_, setup.Seed, lineup_, TGameSinks{log_, &timeline_});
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

std::array<uint64_t, 2> TSession::Kills() const {
  std::array<uint64_t, 2> kills{0, 0};
  const int64_t last = timeline_.LastUpTo(Shown());
  for (int64_t i = 0; i <= last; ++i) {
    const TTimelineEntry &e = timeline_[static_cast<size_t>(i)];
    if (e.Kind == TTimelineEntry::Killed && e.By <= 1 && e.By != e.Slot) ++kills[e.By];
  }
  return kills;
}

std::string TSession::Result() const {
  const std::array<uint64_t, 2> kills = Kills();
  auto name = [this](int slot) {
    const auto &bot = slot == 0 ? lineup_.Slot0 : lineup_.Slot1;
    const std::string file =
        bot && bot->Origin.Kind != TBotOrigin::Builtin ? std::string(bot->Origin.Path) : std::string("builtin");
    return "Бот" + std::to_string(slot) + " (" + file + ")";
  };
  const std::string score = std::to_string(kills[0]) + ":" + std::to_string(kills[1]);
  if (kills[0] == kills[1]) return "a draw " + score;
  const int w = kills[0] > kills[1] ? 0 : 1;
  return name(w) + " wins " + (w == 0 ? score : std::to_string(kills[1]) + ":" + std::to_string(kills[0])) +
         " against " + name(1 - w);
}

TSession::TPlayed TSession::PlayTick(unsigned held, bool quiet) {
  GoOnFromShown(!quiet);
  TPlayed result;
  // The fingerprint of every tick played on the spacing, also of one that a
  // fault cut short.
  struct TPrintScope {
    TSession &session;
    ~TPrintScope() {
      const uint64_t t = session.history_.Ticks();
      if (t % session.printEvery_ == 0 && session.fingerprints_.size() == t / session.printEvery_)
        session.KeepPrint(session.fingerprints_, session.printEvery_, t, Fingerprint(session.game_));
    }
  } print{*this};
  if (log_ && !quiet) log_->BeginTick(game_.Ticks + 1);
  ::PlayTicks(
      game_, TGameSinks{quiet ? nullptr : log_, &timeline_}, game_.Ticks + 1,
      [&](unsigned &keys) {
        if (!keys_->Next(held, keys)) return false;
        history_.Record(keys);
        return true;
      },
      [&](const TGame &game, const TTickError *error) {
        result.Played = true;
        result.Error = error ? std::optional<TTickError>(*error) : std::nullopt;
        // After a whole tick only: one that an error cut short is not taken.
        if (!error) KeepSnapshot(snapshots_, game);
      });
  return result;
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

TSession::TPlayed TSession::StepForward(unsigned held) {
  if (!paused_) return {};
  if (AtLatest()) return PlayTick(held);
  Show(Shown() + 1);
  return {};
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
  if (t < Shown() || snapshot->first > Shown()) game_ = snapshot->second;
  PlayQuietly(game_, history_, t);
}

void TSession::KeepSnapshot(std::map<uint64_t, TGame> &snapshots, const TGame &game) {
  if (game.Ticks % snapshotTicks_ != 0) return;
  snapshots.insert_or_assign(game.Ticks, game);
  while (snapshots.size() > maxSnapshots_) {
    snapshotTicks_ *= 2;
    std::erase_if(snapshots, [this](const auto &s) { return s.first % snapshotTicks_ != 0; });
  }
}

void TSession::KeepPrint(std::vector<uint64_t> &prints, uint64_t &every, uint64_t tick, uint64_t print) const {
  if (tick % every != 0 || prints.size() != tick / every) return;
  prints.push_back(print);
  while (prints.size() > maxPrints_) {
    every *= 2;
    for (size_t i = 0; 2 * i < prints.size(); ++i) prints[i] = prints[2 * i];
    prints.resize((prints.size() + 1) / 2);
  }
}

void TSession::OpenAt(uint64_t t, const std::function<void(uint64_t)> &progress) {
  paused_ = true;
  // Played quietly: an error ends its tick, as in any frame.
  while (Latest() < t) {
    if (!PlayTick(0, true).Played) break;
    if (progress && (Latest() & 0xffff) == 0) progress(Latest());
  }
}

bool TSession::TMark::Matches(const TTimelineEntry &e) const {
  switch (Kind) {
    case Wound: return e.Kind == TTimelineEntry::Wounded;
    case Kill: return e.Kind == TTimelineEntry::Killed;
    case Transition:
      return e.Kind == TTimelineEntry::Transition && (Slot < 0 || e.Slot == Slot) &&
             (Automaton < 0 || e.Automaton == Automaton);
  }
  return false;
}

TSession::TJump TSession::JumpForward(const TMark &mark, unsigned held) {
  TJump jump;
  if (!paused_ || snapshots_.empty()) return jump;
  // In the ticks played already.
  for (size_t i = static_cast<size_t>(timeline_.LastUpTo(Shown()) + 1); i < timeline_.Size(); ++i)
    if (mark.Matches(timeline_[i])) {
      Show(timeline_[i].Tick);
      jump.Found = true;
      return jump;
    }
  // In new ticks: from the latest one on.
  Show(Latest());
  const uint64_t until = Latest() + JumpTicks;
  while (Latest() < until) {
    const size_t before = timeline_.Size();
    const TPlayed tick = PlayTick(held);
    if (!tick.Played) break;
    if (tick.Error && !jump.Error) jump.Error = tick.Error;
    for (size_t i = before; i < timeline_.Size(); ++i)
      if (mark.Matches(timeline_[i])) jump.Found = true;
    if (jump.Found || Ended()) break;
  }
  return jump;
}

bool TSession::JumpBack(const TMark &mark) {
  if (!paused_ || snapshots_.empty() || Shown() == 0) return false;
  for (int64_t i = timeline_.LastUpTo(Shown() - 1); i >= 0; --i)
    if (mark.Matches(timeline_[static_cast<size_t>(i)])) {
      Show(timeline_[static_cast<size_t>(i)].Tick);
      return true;
    }
  return false;
}

void TSession::Branch() { GoOnFromShown(true); }

std::string BranchLine(uint64_t t) { return "Игра продолжена с такта " + std::to_string(t); }

void TSession::GoOnFromShown(bool said) {
  if (AtLatest()) return;
  const uint64_t t = Shown();
  history_.Truncate(t);
  fingerprints_.resize(t / printEvery_ + 1);
  snapshots_.erase(snapshots_.upper_bound(t), snapshots_.end());
  timeline_.Truncate(t);
  keys_->Seek(t);
  if (!log_ || !said) return;
  // The log window lets the lines of the ticks dropped go; the line that
  // says so is the first of the new branch, in the log window and log.txt.
  log_->DropAfter(t);
  log_->BeginTick(t + 1);
  log_->WriteLog(BranchLine(t));
}

void TSession::Close() {
  paused_ = true;
  snapshots_.clear();
  game_.FreeAllObjects();
}

namespace {

// Why the bots carried by a recording (in these slots) are not read again,
// and the commands that give them files of their own: a replay takes --bot
// FILE for the bot in slot 1 and --versus A B for both.
std::string CarriedWords(const std::vector<int> &slots, std::string_view recording, bool versus,
                         const std::string &replay) {
  const std::string by = " carried by the recording " + std::string(recording);
  if (slots.size() == 2)
    return "the bots in slots 0 and 1 were" + by + " and have no file of their own (replay it as " + replay +
           " --versus A B to reload them, or as " + replay + " --bot FILE to reload the one in slot 1)";
  const std::string start = "the bot in slot " + std::to_string(slots[0]) + " was" + by + " and has no file of its own";
  if (slots[0] == 0) return start + " (replay it as " + replay + " --versus A B to reload both bots)";
  return start + (versus ? " (replay it as " + replay + " --bot FILE, or as " + replay +
                               " --versus A B for both bots, to reload it)"
                         : " (replay it as " + replay + " --bot FILE to reload one)");
}

}  // namespace

TSession::TReload TSession::Reload() {
  TReload result;
  TLineup lineup = lineup_;
  std::vector<int> carried;
  std::string_view recording;
  int slot = 0;
  for (auto *bot : {&lineup.Slot0, &lineup.Slot1}) {
    const int at = slot++;
    if (!*bot || (*bot)->Origin.Kind == TBotOrigin::Builtin) continue;
    if ((*bot)->Origin.Kind == TBotOrigin::Recording) {
      // Its "file" is the recording, which is no bot file.
      carried.push_back(at);
      recording = (*bot)->Origin.Path;
      continue;
    }
    const std::string file((*bot)->Origin.Path);
    try {
      *bot = LoadBot(file);
    } catch (const EBotError &e) {
      result.Error = e.what();
      // Every error of the file, as --check lists them.
      const TBotCheck check = CheckBotFile(file);
      result.Errors = check.Lines(file);
      if (result.Errors.empty()) result.Errors.push_back(result.Error);  // the file changed meanwhile
      return result;
    }
    result.Files.push_back(file);
  }
  const std::string replay =
      program_ + " --replay " + (replayWord_.empty() ? std::string(recording) : replayWord_);
  const std::string notReloaded =
      carried.empty() ? std::string() : CarriedWords(carried, recording, lineup.Versus(), replay);
  if (result.Files.empty()) {
    result.Error = carried.empty() ? "no bot of this game was read from a file (start it as " + program_ +
                                         " --bot FILE to reload one)"
                                   : notReloaded;
    return result;
  }
  TReload played = Reload(lineup);
  played.Files = result.Files;
  played.NotReloaded = notReloaded;
  return played;
}

TSession::TReload TSession::Reload(const TLineup &lineup) {
  TReload result;
  // Every tick played, also those after the one shown: F5 drops nothing.
  const uint64_t shown = Shown(), latest = Latest();
  result.Tick = latest;
  result.Shown = shown;
  paused_ = true;
  // The new game, from the start, quietly but watched: the timeline, the
  // snapshots and the fingerprints become the new game's.
  timeline_.Clear();
  const TGameSinks sinks{nullptr, &timeline_};
  TGame game;
  StartGame(game, history_.Seed(), lineup, sinks);
  std::map<uint64_t, TGame> snapshots;
  std::vector<uint64_t> fingerprints;
  // The old game's fingerprints are printEvery_ apart; the new game's start
  // so and may grow sparser as they are taken.
  const uint64_t oldEvery = printEvery_;
  uint64_t every = printEvery_;
  fingerprints.reserve(std::min<uint64_t>(latest / every + 2, maxPrints_ + 1));
  uint64_t matched = 0;  // the last tick whose fingerprints were the same
  std::optional<TGame> atShown;
  const auto compare = [&](const TGame &now) {
    const uint64_t tick = now.Ticks;
    if (tick == shown) atShown.emplace(now);
    const bool due = tick % oldEvery == 0 && !result.FirstDifference;
    if (tick % every != 0 && !due) return;
    const uint64_t print = Fingerprint(now);
    KeepPrint(fingerprints, every, tick, print);
    if (!due) return;
    if (print == fingerprints_[tick / oldEvery]) {
      matched = tick;
      return;
    }
    // The old game at that tick, from its last snapshot before it; with
    // fingerprints apart, the first tick after the last one that matched at
    // which the two games differ, both played tick by tick from there.
    TGame old = std::prev(snapshots_.upper_bound(matched))->second;
    PlayQuietly(old, history_, matched);
    uint64_t at = matched + 1;
    std::optional<TGame> fresh;
    if (tick - matched > 1) {
      fresh.emplace(std::prev(snapshots.upper_bound(matched))->second);
      PlayQuietly(*fresh, history_, matched);
    }
    for (;; ++at) {
      PlayQuietly(old, history_, at);
      if (at == tick) break;
      PlayQuietly(*fresh, history_, at);
      if (Fingerprint(old) != Fingerprint(*fresh)) break;
    }
    const TGame &then = at == tick ? now : *fresh;
    result.FirstDifference = at;
    result.Difference = Differences(old, then, TDigits::Two);
    result.ExactDifference = Differences(old, then);
  };
  snapshots.emplace(0, game);
  compare(game);
  ::PlayTicks(
      game, sinks, latest,
      [&](unsigned &keys) {
        keys = history_.KeysOf(game.Ticks + 1);
        return true;
      },
      [&](const TGame &now, const TTickError *) {
        // As in any frame: an error ended its tick.
        compare(now);
        KeepSnapshot(snapshots, now);
      });
  // Which rule made them part: that tick once more in both games, telling
  // the rules that apply.
  if (result.FirstDifference) {
    const uint64_t tick = *result.FirstDifference;
    TRulesRun was, now;
    const TGame oldGame = PlayedAgain(tick, lineup_, snapshots_, was);
    const TGame newGame = PlayedAgain(tick, lineup, snapshots, now);
    result.Cause = RuleDifference(oldGame, was.Runs, newGame, now.Runs);
  }
  lineup_ = lineup;
  // The tick that was shown stays shown.
  game_ = std::move(*atShown);
  snapshots_ = std::move(snapshots);
  fingerprints_ = std::move(fingerprints);
  printEvery_ = every;
  return result;
}

TGame TSession::PlayedAgain(uint64_t t, const TLineup &lineup, const std::map<uint64_t, TGame> &snapshots,
                            TRuleWatcher &rules) const {
  const TGameSinks told{nullptr, nullptr, &rules};
  TGame game;
  if (t == 0) {
    StartGame(game, history_.Seed(), lineup, told);
    return game;
  }
  game = std::prev(snapshots.upper_bound(t - 1))->second;
  PlayQuietly(game, history_, t - 1);
  ::PlayTick(game, history_.KeysOf(t), told);
  return game;
}
