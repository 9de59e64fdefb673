#pragma once
// The bot: a player that senses the other players by nearness (under 60
// pixels) and by a 90-degree view cone, and turns those perceptions and the
// player notifications into events of its top automaton. Which automata it
// runs is its bot (the built-in one unless another is given); what it
// remembers (Unhurt, the sensor memories, the sense of its last turn, the
// state of each automaton) is its own, so two bots in one game never share
// anything.
#include <array>
#include <memory>
#include <span>
#include <string>

#include "bot/automaton.h"
#include "bot/dispatch.h"
#include "bot/words.h"
#include "objects/player.h"

// The sensors: another player nearer than 60 pixels is near; one within 45
// degrees (8 heading steps) of the heading, at any distance, is in sight.
constexpr int32_t NearPixels = 60;
constexpr long double NearDistance = NearPixels;
constexpr int32_t HalfCone = 8;
constexpr int32_t LookAroundTicks = 64;

class TCPUPlayer : public TPlayer {
 public:
  // A lime bot in the game: its number from NextNumber, placed at random; its
  // enemy is the first human player in the registry (none: it only stands).
  explicit TCPUPlayer(TGame &game, std::shared_ptr<const TBotRules> bot = nullptr);
  ~TCPUPlayer() override;
  // First the tick event e1024: to the top automaton when its rules name it,
  // then to the automaton nested in the top one's state (as it is after
  // that); then a look-around's turn, the reload count, the sensors' events
  // and the contacts.
  void Tick() override;
  std::string GetName() const override;
  void AppendName(std::string &out) const override;
  void Describe(TDescription &d) const override;
  void OnKilled() override;
  void OnWounded() override;
  void OnEnemyKilled() override;
  void OnEnemyFired() override;
  // e8 and e9, to a top automaton whose rules name them.
  void OnMissileStruck(int32_t missile) override;
  void OnMissileMissed(int32_t missile) override;

  bool EnemyNear() const;
  bool EnemyInSight() const;
  // Where the enemy lies against the line of the heading: s = cos(a) dy -
  // sin(a) dx in long double; left when s < 0, right when s > 0 (neither
  // without an enemy).
  bool EnemyLeft() const;
  bool EnemyRight() const;
  // A missile fired now would strike the enemy as it stands now
  // (objects/missle.h: MissileWouldStrike), asked once per position.
  bool ClearShot() const;

  // The start of the game, once all its players are in place: a top
  // automaton whose rules name e0 handles it (StartGame calls this).
  void Start();
  // Start does something: the bot has an enemy and its top automaton names e0.
  bool Starts() const { return Target >= 0 && topStarts_; }
  // Automaton a (0: the top one) handles event e by its rules.
  void HandleEvent(int a, int32_t e);
  // The value of input xn of automaton a.
  bool Input(int a, int n) const;

  // A copy with its memory and its automata's states, in the game `into`.
  TGameObject *Copy(TGame &into) const override { return new TCPUPlayer(*this, into); }

  const TBotRules &Bot() const { return *bot_; }
  const std::shared_ptr<const TBotRules> &SharedBot() const { return bot_; }

  int32_t Number = 0;
  // The slot of the player its automata attack, or -1: without an enemy the
  // bot runs no automaton and only stands, counts its reload time and checks
  // contacts.
  int Target = -1;
  // The current state of each automaton, by its index in the bot.
  std::array<int32_t, MaxAutomata> State{};
  // The ticks since each automaton last changed state (0 at the start of
  // the game and at each change; each of the bot's ticks adds 1 first of all,
  // up to 2147483647), counted only by a bot that binds an input to After N.
  std::array<int32_t, MaxAutomata> InState{};
  // True while the bot has not been wounded since it was last killed or
  // since its automata last set it (the built-in Monster automaton does on
  // entering its state 0).
  bool Unhurt = true;
  // The view cone as last reported to the top automaton (events 3 and 5),
  // and the nearness at the end of its last tick.
  bool EnemyWasVisible = false;
  bool EnemyWasNear = false;
  // The sense of its last turn: a look-around turns the same way.
  bool TurnedLeft = false;
  // In front of its automata's log lines: "" when the game has one bot, its
  // name ("Бот0: ") when two bots might be told apart.
  std::string LogPrefix;

 private:
  TCPUPlayer(const TCPUPlayer &other, TGame &into);
  void Event(int32_t e);
  // The inputs of an automaton read while it handles an event, since the
  // last action it ran (bit n - 1: xn): which, and their values.
  struct TInputsRead {
    unsigned Known = 0, Values = 0;
  };
  bool Holds(int a, const TAutomatonRules &rules, const TCompiledRule &rule, TInputsRead &read) const;
  bool ReadInput(int a, const TAutomatonRules &rules, int n) const;
  void Run(std::span<const TOp> ops, int32_t e, int32_t nested);
  template <typename F>
  void WriteLine(F &&append) const;
  void Do(TPrimitive p);
  void Steer();
  void ForgetSensors();

  // What the sensors answer follows from the bot's position and heading and
  // the other players' positions alone, and within a tick they are asked
  // several times (by the tick's sensor events and by the automata's guards),
  // mostly with nothing moved in between. The last answers are kept with the
  // bits of those inputs; a sensor asked again with the very same bits
  // answers from here, with any other input it is computed afresh. Who the
  // other players are is kept while the game's count of its players'
  // changes stays the same. A cache, no part of the bot: never described,
  // never copied (a copy starts empty). Asking a sensor writes it, so a bot
  // is asked on one thread at a time, as its game is played on one.
  struct TSenseMemo {
    static constexpr int MaxOthers = 4;
    const TGame *Game = nullptr;  // nullptr: nothing kept
    uint64_t PlayerChanges = 0;
    int Others = 0;
    const TPlayer *Other[MaxOthers] = {};
    uint64_t OtherX[MaxOthers] = {}, OtherY[MaxOthers] = {};
    uint64_t X = 0, Y = 0;
    int32_t Direction = 0;
    int8_t Sight = -1, Near = -1;  // -1: not asked with these inputs
  };
  // Brings the memo up to the inputs as they are now, forgetting the answers
  // given for others; false when there are more other players than it holds
  // (nothing is kept then, and the sensors walk the registry).
  bool Refresh() const;
  bool SightFromMemo() const;
  bool NearFromMemo() const;
  bool SightByWalk() const;
  bool NearByWalk() const;

  // The last answer of ClearShot, with what it was asked for: a cache like
  // memo_ (never described, never copied).
  struct TShotMemo {
    const TGame *Game = nullptr;  // nullptr: nothing kept
    uint64_t X = 0, Y = 0, EnemyX = 0, EnemyY = 0;
    int32_t Direction = 0, EnemyRadius = 0;
    bool Clear = false;
  };

  std::shared_ptr<const TBotRules> bot_;
  // The top automaton's rules name e0, e1024, e8, e9: it gets them.
  bool topStarts_ = false;
  bool topTicks_ = false;
  bool topStruck_ = false;
  bool topMissed_ = false;
  // Some input is bound to After N: the bot counts InState.
  bool counts_ = false;
  // The bot's tables compiled for HandleEvent: the bot's own, or made for
  // this player (and shared with its copies) when the bot has none.
  std::shared_ptr<const TBotDispatch> dispatch_;
  mutable TSenseMemo memo_;
  mutable TShotMemo shot_;
};

// The first CPU player in the game, or nullptr.
TCPUPlayer *FirstBot(const TGame &game);
// The CPU player in slot, or nullptr.
TCPUPlayer *BotAt(const TGame &game, int slot);
