#pragma once
// A bot's automata as data. A bot is a list of automata, the first of them the
// top one, which gets the bot's events; an automaton is a table of states,
// each with an ordered list of rules and a list of entry actions, and may nest
// another automaton inside one of its states. A bot file is read into this
// form (bot/botfile.h), and so is the built-in bot, whose text is compiled
// into the program (bot/builtin.h); the CPU player runs every bot with the
// one runner (TCPUPlayer::HandleEvent).
//
// Handling an event e applies the rules of the current state one after
// another: a rule applies when e is one of its events and its guard holds
// (each input read afresh for each test); its actions run at once, and the
// next state it names replaces whatever an earlier rule chose. When the chosen
// state differs from the current one, the automaton writes its transition
// line, changes state and then runs the new state's entry actions.
//
// The top automaton gets the bot's events (bot/cpuplayer.h); the automaton
// nested in its current state gets the tick event e1024 every tick. A top
// automaton whose rules name e0 gets it once when the game starts, and one
// whose rules name e1024 gets the tick too, before the nested one.
//
// The tables also say what every event, state, input and action means, so
// every picture of the automata (skirmo --dot, the Automata window) is drawn
// from the same data that the bot runs.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

// The value of "no next state chosen".
constexpr int32_t NoState = -1;
// Event 0 starts a nested automaton; event 1024 is the tick, which an
// automaton handles without a log line.
constexpr int32_t StartEvent = 0;
constexpr int32_t TickEvent = 1024;
// What became of a missile the bot fired: it struck the enemy (e8), or it
// ended at a wall or left the arena (e9). Like e0 and e1024, the top
// automaton gets them only when its rules name them.
constexpr int32_t MissileStruckEvent = 8;
constexpr int32_t MissileMissedEvent = 9;

// How large a bot may be.
constexpr int MaxAutomata = 8;
constexpr int MaxStates = 16;      // in one automaton
constexpr int MaxRules = 32;       // in one state
constexpr int MaxInputs = 8;       // x1 .. x8
constexpr int MaxActions = 16;     // z1 .. z16
constexpr int MaxPrimitives = 8;   // in one action
constexpr int MaxRefs = 8;         // in one list of actions
constexpr int MaxTerms = 8;        // terms joined by `or` in one guard
constexpr int32_t MaxAfter = 1000000;  // N of `After N`

// The events a rule reacts to: some of the events 0..31 and the tick event,
// or every event.
struct TEventSet {
  uint32_t Bits = 0;  // bit n: event n
  bool Tick = false;  // the tick event
  bool Every = false;
  constexpr bool Has(int32_t e) const {
    return Every || (e >= 0 && e < 32 && ((Bits >> e) & 1u) != 0) || (Tick && e == TickEvent);
  }
  bool operator==(const TEventSet &) const = default;
};
constexpr TEventSet EveryEvent{0, false, true};
constexpr TEventSet Events(std::initializer_list<int32_t> events) {
  TEventSet set;
  for (int32_t e : events)
    if (e == TickEvent)
      set.Tick = true;
    else
      set.Bits |= 1u << e;
  return set;
}

// One term of a guard: each input whose bit (n - 1 for xn) is in Mask must
// have the value of its bit in Want ("x1 and not x2").
struct TTerm {
  uint8_t Mask = 0;
  uint8_t Want = 0;
  constexpr bool Tests(int input) const { return ((Mask >> (input - 1)) & 1u) != 0; }
  constexpr bool Wants(int input) const { return ((Want >> (input - 1)) & 1u) != 0; }
  bool operator==(const TTerm &) const = default;
};

// What a rule asks of the inputs: that one of its terms holds ("x1 and not x2
// or x3": `and` binds tighter than `or`). A guard without terms always holds.
struct TGuard {
  std::array<TTerm, MaxTerms> Terms{};
  uint8_t Count = 0;
  constexpr const TTerm *begin() const { return Terms.data(); }
  constexpr const TTerm *end() const { return Terms.data() + Count; }
  constexpr bool empty() const { return Count == 0; }
  // Some term tests the input.
  constexpr bool Tests(int input) const {
    for (const TTerm &t : *this)
      if (t.Tests(input)) return true;
    return false;
  }
  constexpr bool operator==(const TGuard &other) const {
    if (Count != other.Count) return false;
    for (int i = 0; i < Count; ++i)
      if (!(Terms[static_cast<size_t>(i)] == other.Terms[static_cast<size_t>(i)])) return false;
    return true;
  }
};
// x1 (value true) or not x1 (value false): a guard of one term.
constexpr TGuard X(int input, bool value = true) {
  const auto bit = static_cast<uint8_t>(1u << (input - 1));
  TGuard g;
  g.Terms[0] = {bit, value ? bit : uint8_t{0}};
  g.Count = 1;
  return g;
}
// Both guards hold: every term of one joined with every term of the other.
constexpr TGuard operator&(const TGuard &a, const TGuard &b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  TGuard g;
  for (const TTerm &x : a)
    for (const TTerm &y : b)
      g.Terms.at(g.Count++) = {static_cast<uint8_t>(x.Mask | y.Mask), static_cast<uint8_t>(x.Want | y.Want)};
  return g;
}
// Either guard holds: the terms of both.
constexpr TGuard operator|(const TGuard &a, const TGuard &b) {
  TGuard g = a;
  for (const TTerm &t : b) g.Terms.at(g.Count++) = t;
  return g;
}

// What a rule or an entry runs: an action zN, or in a state that nests an
// automaton, that automaton handling the event (pass) or event 0 (start).
struct TRef {
  enum TKind : uint8_t { Action, Pass, Start };
  TKind Kind = Action;
  uint8_t Number = 0;  // N of zN
  bool operator==(const TRef &) const = default;
};
constexpr TRef z(int n) { return {TRef::Action, static_cast<uint8_t>(n)}; }
constexpr TRef Pass{TRef::Pass, 0};
constexpr TRef Start{TRef::Start, 0};

// A list of references, run in order.
struct TRefs {
  std::array<TRef, MaxRefs> Items{};
  uint8_t Count = 0;
  constexpr TRefs() = default;
  constexpr TRefs(std::initializer_list<TRef> refs) {
    for (TRef r : refs) Items[Count++] = r;
  }
  constexpr const TRef *begin() const { return Items.data(); }
  constexpr const TRef *end() const { return Items.data() + Count; }
  constexpr bool empty() const { return Count == 0; }
  bool operator==(const TRefs &other) const {
    if (Count != other.Count) return false;
    for (int i = 0; i < Count; ++i)
      if (!(Items[static_cast<size_t>(i)] == other.Items[static_cast<size_t>(i)])) return false;
    return true;
  }
};

// Where an input takes its value, asked afresh at each test.
enum class TSource : uint8_t {
  Unbound,       // no input line binds it
  Unhurt,        // the bot's flag
  EnemyInSight,  // the view cone
  EnemyNear,     // nearer than 60 pixels
  Reloaded,      // ReloadCount >= 9
  Turning,       // TurnCount > 0
  Blocked,       // the next step would hit a wall
  True,
  False,
  EnemyLeft,     // the enemy lies left of the heading's line
  EnemyRight,    // ... right of it
  ClearShot,     // a missile fired now would strike the enemy as it stands
  After,         // the automaton has been in its state at least N ticks
};

// What an action does, one primitive after another.
enum class TPrimitive : uint8_t {
  LookAround,   // TurnCount := 64
  SetUnhurt,    // Unhurt := True
  ClearUnhurt,  // Unhurt := False
  Steer,        // one turn toward the enemy, remembering its sense
  TurnLeft,     // one turn left, remembering its sense
  TurnRight,    // one turn right, remembering its sense
  Step,         // MoveForward
  Fire,         // Fire (only when reloaded)
};

struct TActionDef {
  std::array<TPrimitive, MaxPrimitives> Items{};
  uint8_t Count = 0;  // 0: no action line binds it
  constexpr TActionDef() = default;
  constexpr TActionDef(std::initializer_list<TPrimitive> primitives) {
    for (TPrimitive p : primitives) Items[Count++] = p;
  }
  constexpr const TPrimitive *begin() const { return Items.data(); }
  constexpr const TPrimitive *end() const { return Items.data() + Count; }
  bool operator==(const TActionDef &other) const {
    if (Count != other.Count) return false;
    for (int i = 0; i < Count; ++i)
      if (Items[static_cast<size_t>(i)] != other.Items[static_cast<size_t>(i)]) return false;
    return true;
  }
};

struct TRule {
  char Letter = 0;  // a rule letter ('a:' in a bot file); 0: none
  TEventSet On{};
  TGuard Guard{};
  TRefs Actions{};
  int32_t Next = NoState;
  int Line = 0;  // in the bot file; 0 for the built-in bot and a rule made otherwise
};

struct TState {
  std::string_view Caption{};  // what the bot does in this state
  std::span<const TRule> Rules{};  // applied in this order
  TRefs Entry{};                   // run after a transition into this state
  int32_t Nests = -1;            // the automaton nested in this state, or -1
  int Line = 0;
};

struct TAutomatonRules {
  std::string_view Title{};  // "Monster": in the windows, the legend and --dot
  std::string_view Name{};   // "Монстр": in its log lines, between quotes
  std::span<const TState> States{};  // indexed by state number
  std::array<TSource, MaxInputs + 1> Inputs{};       // [n]: the source of xn
  std::array<TActionDef, MaxActions + 1> Actions{};  // [n]: what zn does
  int Line = 0;
  // [n]: N of `xn = After N` (1..MaxAfter); 0 for every other source.
  std::array<int32_t, MaxInputs + 1> After{};
};

struct TBotDispatch;

// Where a bot came from: a bot file, a recording that carries it (then it
// has no file of its own to be read again from), or the program itself.
struct TBotOrigin {
  enum TKind : uint8_t { Builtin, File, Recording };
  TKind Kind = Builtin;
  std::string_view Path;  // the bot file, or the recording; "" for the built-in bot
};

// A bot: its automata, the first the top one, the text it was read from and
// where that came from.
struct TBotRules {
  std::span<const TAutomatonRules> Automata;
  std::string_view Text;  // the bot file, as written
  TBotOrigin Origin;
  // These tables compiled for the runner (bot/dispatch.h: CompileDispatch),
  // made once and kept by whoever makes and keeps the tables; nullptr: each
  // CPU player given the bot compiles them itself.
  const TBotDispatch *Dispatch = nullptr;
};

// The automaton nested in a state, for the rules of automaton a of the bot;
// -1 when none.
inline int32_t NestedIn(const TBotRules &bot, int a, int32_t state) {
  const auto &states = bot.Automata[static_cast<size_t>(a)].States;
  if (state < 0 || static_cast<size_t>(state) >= states.size()) return -1;
  return states[static_cast<size_t>(state)].Nests;
}

// Whether a rule of the automaton names event e among its events: `on any`
// names none. The top automaton gets e0 when its bot is created, and e1024
// every tick, only when it names them.
bool NamesEvent(const TAutomatonRules &automaton, int32_t e);

// Whether some automaton of the bot binds an input to After N: only then
// does the bot count each automaton's ticks in its state.
bool CountsTicks(const TBotRules &bot);

// The same tables (line numbers, text and file aside).
bool SameAutomaton(const TAutomatonRules &a, const TAutomatonRules &b);
bool SameBot(const TBotRules &a, const TBotRules &b);
