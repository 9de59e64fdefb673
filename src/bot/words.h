#pragma once
// The vocabulary of a bot, one table each: the events an automaton can get,
// the sources an input can be bound to and the primitives an action can run,
// with what a bot file calls them and what they mean. Everything that reads,
// writes, analyses, explains or mutates a bot takes its words from here: the
// reader (bot/botfile.h), the writer (bot/draft.h), the analysis
// (bot/analysis.h), the legend and --dot (watch/automaton_text.h) and the
// mutations (evolve/mutate.h). A new word is a new row.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bot/automaton.h"

// ---- events ---------------------------------------------------------------------

// The events the CPU player raises for its top automaton.
constexpr int32_t EnemyFiredEvent = 1;  // also: the enemy came near unseen
constexpr int32_t WoundedEvent = 2;
constexpr int32_t EnemyInSightEvent = 3;
constexpr int32_t EnemyOutOfSightEvent = 5;
constexpr int32_t EnemyKilledEvent = 6;
constexpr int32_t KilledEvent = 7;

struct TEventWord {
  int32_t Event;
  enum TKind : uint8_t {
    Start,     // e0: a nested automaton's start; the top one's once, when its rules name it
    Raised,    // raised by the CPU player for the top automaton
    Unraised,  // a bot file may name it, but nothing raises it
    Tick,      // e1024, every tick; the top automaton's only when its rules name it
    Named,     // raised by the CPU player for a top automaton whose rules name it
  } Kind;
  std::string_view Meaning;  // of a raised, named or unraised event; "" for e0 and the tick
};
// Every event a rule may name, in the order a bot file writes them.
inline constexpr TEventWord EventWords[] = {
    {StartEvent, TEventWord::Start, ""},
    {EnemyFiredEvent, TEventWord::Raised, "enemy fired or came near unseen"},
    {WoundedEvent, TEventWord::Raised, "wounded"},
    {EnemyInSightEvent, TEventWord::Raised, "enemy in sight"},
    {4, TEventWord::Unraised, "never raised"},
    {EnemyOutOfSightEvent, TEventWord::Raised, "enemy out of sight"},
    {EnemyKilledEvent, TEventWord::Raised, "enemy killed"},
    {KilledEvent, TEventWord::Raised, "killed"},
    {MissileStruckEvent, TEventWord::Named, "its missile struck the enemy"},
    {MissileMissedEvent, TEventWord::Named, "its missile missed: it ended at a wall or left the arena"},
    {TickEvent, TEventWord::Tick, ""},
};
inline constexpr size_t EventCount = std::size(EventWords);

// An event as a bot file, the log and the pictures write it: "e5". Built
// piece by piece: g++ 12 warns wrongly (-Wrestrict) on "e" + ... at -O3.
inline std::string EventName(int32_t e) {
  std::string text = "e";
  text += std::to_string(e);
  return text;
}

// The row of event e, or nullptr when no rule may name it.
constexpr const TEventWord *EventWordOf(int32_t e) {
  for (const TEventWord &w : EventWords)
    if (w.Event == e) return &w;
  return nullptr;
}
// Where event e stands in EventWords (e must be one of them).
constexpr size_t EventIndex(int32_t e) {
  for (size_t i = 0; i < EventCount; ++i)
    if (EventWords[i].Event == e) return i;
  return EventCount;
}

// The events besides the tick, as messages list them: "e0 to e7" (runs of
// numbers in a row joined by "to", others by commas).
inline std::string EventRangeText() {
  std::string text;
  for (size_t i = 0; i < EventCount;) {
    if (EventWords[i].Kind == TEventWord::Tick) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j + 1 < EventCount && EventWords[j + 1].Kind != TEventWord::Tick &&
           EventWords[j + 1].Event == EventWords[j].Event + 1)
      ++j;
    if (!text.empty()) text += ", ";
    text += EventName(EventWords[i].Event);
    if (j > i) text += " to " + EventName(EventWords[j].Event);
    i = j + 1;
  }
  return text;
}

// ---- sources ----------------------------------------------------------------------

struct TSourceWord {
  TSource Source;
  std::string_view Word;     // as a bot file writes it
  std::string_view Meaning;  // in words
  int8_t Constant = -1;      // 1 or 0: always true or always false; -1: it senses something
};
// Every source an input line may name, in the order messages list them.
inline constexpr TSourceWord SourceWords[] = {
    {TSource::Unhurt, "Unhurt", "the bot's flag: not wounded since it was last killed or its automata last set it"},
    {TSource::EnemyInSight, "EnemyInSight", "the enemy is within 45 degrees of the heading, at any distance"},
    {TSource::EnemyNear, "EnemyNear", "the enemy is nearer than 60 pixels"},
    {TSource::Reloaded, "Reloaded", "the gun has reloaded: ReloadCount >= 9"},
    {TSource::Turning, "Turning", "a look-around is under way: TurnCount > 0"},
    {TSource::Blocked, "Blocked", "a wall would stop the bot's next step forward (tested as the step tests it)"},
    {TSource::True, "true", "always True", 1},
    {TSource::False, "false", "always False", 0},
    {TSource::EnemyLeft, "EnemyLeft", "the enemy is left of the line of the heading"},
    {TSource::EnemyRight, "EnemyRight", "the enemy is right of the line of the heading"},
    {TSource::ClearShot, "ClearShot", "a missile fired now would strike the enemy as it stands (no wall between)"},
    {TSource::After, "After", "the automaton has been in its state for at least N ticks"},
};

// ---- primitives ---------------------------------------------------------------------

struct TPrimitiveWord {
  TPrimitive Primitive;
  std::string_view Word;
  std::string_view Meaning;
};
// Every primitive an action line may name, in the order messages list them.
inline constexpr TPrimitiveWord PrimitiveWords[] = {
    {TPrimitive::LookAround, "look-around", "TurnCount := 64: a full turn in place, one step a tick"},
    {TPrimitive::SetUnhurt, "set-unhurt", "Unhurt := True"},
    {TPrimitive::ClearUnhurt, "clear-unhurt", "Unhurt := False"},
    {TPrimitive::Steer, "steer", "one turn toward the enemy"},
    {TPrimitive::TurnLeft, "turn-left", "one turn left"},
    {TPrimitive::TurnRight, "turn-right", "one turn right"},
    {TPrimitive::Step, "step", "one step forward"},
    {TPrimitive::Fire, "fire", "Fire, if the gun has reloaded"},
};

// ---- the words looked up ------------------------------------------------------------

inline std::optional<TSource> SourceNamed(std::string_view word) {
  for (const TSourceWord &w : SourceWords)
    if (w.Word == word) return w.Source;
  return std::nullopt;
}
inline std::optional<TPrimitive> PrimitiveNamed(std::string_view word) {
  for (const TPrimitiveWord &w : PrimitiveWords)
    if (w.Word == word) return w.Primitive;
  return std::nullopt;
}
inline const TSourceWord &WordOf(TSource s) {
  // An unbound input reads False.
  const TSource wanted = s == TSource::Unbound ? TSource::False : s;
  for (const TSourceWord &w : SourceWords)
    if (w.Source == wanted) return w;
  return SourceWords[0];
}
inline const TPrimitiveWord &WordOf(TPrimitive p) {
  for (const TPrimitiveWord &w : PrimitiveWords)
    if (w.Primitive == p) return w;
  return PrimitiveWords[0];
}

// An input's source as a bot file writes it: "EnemyNear", "After 4" (after:
// N of After N).
inline std::string SourceText(TSource s, int32_t after) {
  std::string text(WordOf(s).Word);
  if (s == TSource::After) text += " " + std::to_string(after);
  return text;
}
// The source of input xn of the automaton.
inline std::string SourceText(const TAutomatonRules &a, int n) {
  return SourceText(a.Inputs[static_cast<size_t>(n)], a.After[static_cast<size_t>(n)]);
}

// A term of a guard as a bot file writes it: "x1 and not x2".
inline std::string TermText(const TTerm &term) {
  std::string text;
  for (int n = 1; n <= MaxInputs; ++n) {
    if (!term.Tests(n)) continue;
    if (!text.empty()) text += " and ";
    if (!term.Wants(n)) text += "not ";
    text += 'x';  // piece by piece: g++ 12 warns wrongly (-Wrestrict) on "x" + ... at -O3
    text += std::to_string(n);
  }
  return text;
}

// A guard as a bot file writes it, without its brackets: "x1 and not x2 or
// x3"; "" for a guard without terms.
inline std::string GuardText(const TGuard &guard) {
  std::string text;
  for (const TTerm &term : guard) {
    if (!text.empty()) text += " or ";
    text += TermText(term);
  }
  return text;
}
