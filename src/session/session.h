#pragma once
// A game as a session with it runs, without any window: playing it tick by
// tick with the keys of the keyboard or of a script, pausing, stepping, going
// back to any tick it has played and playing on from there as a new branch.
// The windows show the session's game and forward their keys to it.
//
// The session's game is always at the tick shown: the latest one while the
// game runs, an earlier one while someone looks back. Looking back takes up
// the copy of the game kept at the last snapshot before the tick (one every
// SnapshotTicks ticks, the start included) and plays the ticks from there with
// their recorded keys, quietly (nothing reaches the log or the timeline), so
// what is shown is exactly what was played. Playing on from an earlier tick
// starts a new branch: what came after it is dropped from the history, the
// snapshots and the timeline (and from the log window, while log.txt keeps
// it), and the log says from which tick the game goes on.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/frame.h"
#include "game/start.h"
#include "objects/game.h"
#include "replay/history.h"
#include "replay/key_source.h"
#include "replay/script.h"
#include "watch/timeline.h"

// The line of the log before a new branch's lines: "Игра продолжена с такта
// 600", the game goes on from tick 600.
std::string BranchLine(uint64_t t);

class TSession {
 public:
  // A snapshot every this many ticks: looking back plays at most as many
  // ticks again (a few milliseconds), and a game of ten hours keeps a few
  // megabytes of them.
  static constexpr uint64_t SnapshotTicks = 1000;
  // The most snapshots kept: a game that would keep more (one of some 11
  // hours at the start's spacing, or one opened at a tick far ahead) keeps
  // every other one and takes them twice as far apart from then on, so that
  // their memory is bounded however far the game goes; looking back then
  // plays at most the spacing's ticks again (some 10^6 for 10^9 ticks: well
  // under a second).
  static constexpr size_t MaxSnapshots = 1024;
  // The most fingerprints kept (8 bytes each), one a tick at first: past
  // them (a game of some 12 hours) every other one goes and they are taken
  // twice as far apart. F5 then finds the first tick that differs between
  // the last two fingerprints that it compares, by playing both games tick
  // by tick from the one that matched; a difference that vanishes again
  // before the next fingerprint is not seen.
  static constexpr size_t MaxFingerprints = size_t{1} << 20;

  struct TSetup {
    uint32_t Seed = 0;
    TLineup Lineup;
    // The keys of every tick come from here (not owned); nullptr: the keyboard.
    const TScript *Replay = nullptr;
    // Where the game's messages go (not owned); nullptr: nowhere.
    TLogSink *Log = nullptr;
    // The ticks between two snapshots (tests take them more often).
    uint64_t Every = SnapshotTicks;
    size_t Most = MaxSnapshots;
    size_t MostPrints = MaxFingerprints;
    // A game of two bots to the script's last tick, as a tournament plays
    // it: its end is the game's result (who won by more kills).
    bool Match = false;
    // For the commands F5's words give: the word that starts the program
    // (as the shell finds it), and the recording replayed as one word for
    // the shell ("" : the name the recording's bots carry).
    std::string Program = "skirmo";
    std::string ReplayWord;
  };

  // Starts the game (tick 0) and keeps its first snapshot. The session
  // starts running (not paused).
  explicit TSession(const TSetup &setup);
  ~TSession();
  TSession(const TSession &) = delete;
  TSession &operator=(const TSession &) = delete;

  // The game at the tick shown.
  const TGame &Game() const { return game_; }
  uint64_t Shown() const { return game_.Ticks; }
  uint64_t Latest() const { return history_.Ticks(); }
  bool AtLatest() const { return Shown() == Latest(); }
  // The keyboard drives the game (no script).
  bool KeyboardDrives() const { return keys_->KeyboardDrives(); }
  // The script has no more ticks (the end of a replay): the latest tick is
  // its last one. Known as soon as that tick is played (or opened at), not
  // only once one more has been asked for.
  bool Ended() const { return keys_->AtEnd(); }
  // The replay has come to its end and its last tick is shown.
  bool ReplayEnded() const { return Ended() && AtLatest(); }
  bool Paused() const { return paused_; }

  const TGameHistory &History() const { return history_; }
  const TTimeline &Timeline() const { return timeline_; }
  const TLineup &Lineup() const { return lineup_; }
  // The game as played, as a script: its seed, its bots (when they are not
  // the usual ones) and the keys of every tick.
  TScript Recording() const;
  // How many snapshots are kept, and the ticks between two of them now.
  size_t Snapshots() const { return snapshots_.size(); }
  uint64_t SnapshotSpacing() const { return snapshotTicks_; }

  // How the run stands (the windows say it in words, with the ticks shown
  // and latest).
  enum class TRunState { Running, Paused, LookingBack, ReplayEnded };
  TRunState RunState() const;
  // A game of two bots to its script's last tick, as a tournament plays it.
  bool Match() const { return match_; }
  // Who has won up to the tick shown, by the kills credited to each bot (a
  // missile's shooter's, or the other body's; one's own missile is nobody's
  // credit), as a tournament counts them: "Бот0 (a.bot) wins 2:1 against
  // Бот1 (builtin)", "a draw 1:1".
  std::string Result() const;
  // The kills credited to the players in slots 0 and 1 up to the tick shown,
  // counted as Result counts them.
  std::array<uint64_t, 2> Kills() const;

  // What playing a tick did: whether a tick was played (none when the key
  // source has no more ticks), and the game's own error that ended it, if one
  // did (the tick counts as played).
  struct TPlayed {
    bool Played = false;
    std::optional<TTickError> Error;
  };
  // Plays a new tick with the keys of the key source (held: the keys held on
  // the keyboard): only at the latest tick (else it plays on from the one
  // shown, as Branch). quiet: nothing reaches the log (the ticks are new, so
  // the timeline takes what happens in them all the same).
  TPlayed PlayTick(unsigned held, bool quiet = false);

  void Pause() { paused_ = true; }
  // Plays on from the tick shown, dropping the later ticks; not at the end
  // of a replay. False when it did not resume.
  bool Resume();
  void TogglePause();
  // While paused: one tick forward (along the history while looking back, a
  // new tick at the latest one: what playing it did), or back.
  TPlayed StepForward(unsigned held);
  void StepBack();
  // Shows tick t of the history (clamped to 0..Latest()), paused: from the
  // last snapshot before it, or from the tick shown when that is nearer, by
  // playing the ticks between again.
  void Show(uint64_t t);
  // Opens the game paused right after tick t (a replay opened at a moment):
  // the ticks up to it are played without a word to the log; the timeline
  // has them.
  // progress, when given, is told the latest tick every 65,536 ticks.
  void OpenAt(uint64_t t, const std::function<void(uint64_t latest)> &progress = {});
  // What a jump looks for on the timeline: a wound, a kill, or a transition
  // of the bot in Slot (any bot: -1), of its automaton Automaton (any: -1).
  struct TMark {
    enum TKind { Wound, Kill, Transition };
    TKind Kind = Wound;
    int Slot = -1;
    int Automaton = -1;
    bool Matches(const TTimelineEntry &entry) const;
  };
  // A jump forward plays at most this many new ticks past the latest one
  // (400 seconds of play) looking for what it wants.
  static constexpr uint64_t JumpTicks = 10000;
  // While paused: shows the game right after the next tick after the one
  // shown in which such a thing happened, as going back does (the ticks
  // played already are played again quietly). When none of the ticks played
  // has one, new ticks are played with the keys held (and logged, as every
  // new tick is) until one comes, the script of a replay runs out or
  // JumpTicks have been played; the game then stays at the last tick played.
  // The result: whether one was found, and the first error of a tick played.
  struct TJump {
    bool Found = false;
    std::optional<TTickError> Error;
  };
  TJump JumpForward(const TMark &mark, unsigned held);
  // The same back: the last tick before the one shown that has one; false
  // (and nothing moves) when none has.
  bool JumpBack(const TMark &mark);
  // Drops the ticks after the shown one, so that new ticks follow it. When
  // it drops any, the log says from which tick the game goes on (BranchLine),
  // and the log window lets the lines of the ticks dropped go.
  void Branch();
  // The end of the game (the main window's close): every object of the game
  // is freed, and the snapshots go; the history stays, to be saved.
  void Close();

  // What reloading the bots did.
  struct TReload {
    std::string Error;  // "FILE:LINE: reason" when a file was refused; nothing changed then
    // Every error of the file refused, as `skirmo --check` lists them (its
    // last line says when there are more); Error is the first.
    std::vector<std::string> Errors;
    std::vector<std::string> Files;  // the files read again
    // Why a bot of the game was not read again (one carried by a recording
    // has no file of its own) and how to give it one; "" when none was left.
    std::string NotReloaded;
    uint64_t Tick = 0;               // the tick the new game was played to: the latest one
    uint64_t Shown = 0;              // the tick shown, before and after
    // The first tick at which the new game differs from the old one, and
    // what differs then, positions in two decimals (Difference) and to the
    // last bit (ExactDifference); none when they are the same up to Tick.
    std::optional<uint64_t> FirstDifference;
    std::string Difference;
    std::string ExactDifference;
    // What ran in one game and not in the other in that tick: the first rule
    // (or state entered) that differs, with its line in the bot file and its
    // text ("Бот0 ran line 16: on e2 instead of line 16: on e2 / z2"); ""
    // when the same rules ran.
    std::string Cause;
  };
  // Reads again the files of the bots that came from files (not a bot
  // carried by a recording: that one plays on as it was), and plays the
  // game again from tick 0 with the same seed and every key so far against
  // them, quietly, to the latest tick played, whatever tick is shown; the
  // first tick at which it differs is looked for in all of it. Then it shows
  // the tick that was shown before, paused, and no tick is dropped (playing
  // on from an earlier tick branches, as always); the timeline, the snapshots
  // and every tick gone back to are the new game's. A file with an error
  // changes nothing.
  TReload Reload();
  // The same with these bots.
  TReload Reload(const TLineup &lineup);

 private:
  // Branch; said: the log is told (not for a quiet tick).
  void GoOnFromShown(bool said);

  TLineup lineup_;
  std::unique_ptr<TKeySource> keys_;
  TLogSink *log_;
  TGame game_;
  TGameHistory history_;
  TTimeline timeline_;
  bool paused_ = false;
  bool match_ = false;
  std::string program_, replayWord_;
  uint64_t snapshotTicks_;
  size_t maxSnapshots_;
  size_t maxPrints_;
  uint64_t printEvery_ = 1;  // the ticks between two fingerprints
  // Takes the fingerprint of tick when it is on the spacing and the next one
  // due; past the most, every other one goes and the spacing doubles.
  void KeepPrint(std::vector<uint64_t> &prints, uint64_t &every, uint64_t tick, uint64_t print) const;
  // Takes snapshot of game at its tick when that is on the spacing; past the
  // most, every other one goes and the spacing doubles.
  void KeepSnapshot(std::map<uint64_t, TGame> &snapshots, const TGame &game);
  std::map<uint64_t, TGame> snapshots_;  // by tick
  // The fingerprint of the game after every printEvery_-th tick of the
  // history (0: the start), to find where a reloaded bot first plays
  // otherwise.
  std::vector<uint64_t> fingerprints_;
  // Tick t (0: the start) of the game of this lineup, played again from the
  // last of these snapshots up to the tick before it, telling its rules.
  TGame PlayedAgain(uint64_t t, const TLineup &lineup, const std::map<uint64_t, TGame> &snapshots,
                    TRuleWatcher &rules) const;
};
