#pragma once
// The words of a bot: what its sources and primitives are called in a bot
// file and what they mean, and what the events of the top automaton mean.
// The loader reads these words, and every picture of a bot explains them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bot/automaton.h"

struct TSourceWord {
  TSource Source;
  std::string_view Word;     // as a bot file writes it
  std::string_view Meaning;  // in words
};
inline constexpr TSourceWord SourceWords[] = {
    {TSource::Unhurt, "Unhurt", "the bot's flag: not wounded since it was last killed or its automata last set it"},
    {TSource::EnemyInSight, "EnemyInSight", "the enemy is within 45 degrees of the heading, at any distance"},
    {TSource::EnemyNear, "EnemyNear", "the enemy is nearer than 60 pixels"},
    {TSource::Reloaded, "Reloaded", "the gun has reloaded: ReloadCount >= 9"},
    {TSource::Turning, "Turning", "a look-around is under way: TurnCount > 0"},
    {TSource::Blocked, "Blocked", "a wall would stop the bot's next step forward (tested as the step tests it)"},
    {TSource::True, "true", "always True"},
    {TSource::False, "false", "always False"},
};

struct TPrimitiveWord {
  TPrimitive Primitive;
  std::string_view Word;
  std::string_view Meaning;
};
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

// What the events 1..7 of the top automaton mean ("" for another number).
inline std::string_view RaisedEventMeaning(int32_t e) {
  switch (e) {
    case 1: return "enemy fired or came near unseen";
    case 2: return "wounded";
    case 3: return "enemy in sight";
    case 4: return "never raised";
    case 5: return "enemy out of sight";
    case 6: return "enemy killed";
    case 7: return "killed";
    default: return "";
  }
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
