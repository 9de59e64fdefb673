/*
 * Compares games through the facts their objects give about themselves. Fingerprint folds the
 * facts of the occupied slots into one number for a cheap check, while Differences walks two games
 * slot by slot and puts what it finds into words. Both take coordinates by their bits and other
 * facts as integers, and both depend on objects listing their facts in a fixed order.
 */
#include "game/compare.h"

#include <algorithm>
#include <bit>

#include "base/decimal.h"
#include "objects/gameobject.h"

namespace {

// FNV-1a over 64-bit words, mixed: enough to tell two games apart.
struct THash {
  uint64_t Value = 14695981039346656037ull;
  void Add(uint64_t v) {
    // Mixing in the shifted old value makes order count: the same words added in another order
    // generally give a different hash.
    Value ^= v + 0x9E3779B97F4A7C15ull + (Value << 6) + (Value >> 2);
    Value *= 1099511628211ull;
  }
};

bool IsCoordinate(const TFact &f) { return f.Role == TFact::X || f.Role == TFact::Y; }

// Two facts are about the same thing.
bool SameSubject(const TFact &a, const TFact &b) { return a.Role == b.Role && a.Index == b.Index && a.Name == b.Name; }

// Comparing bits keeps this in step with Fingerprint: 0.0 and -0.0 differ here, though == calls
// them equal.
bool SameValue(const TFact &a, const TFact &b) {
  return IsCoordinate(a) ? std::bit_cast<uint64_t>(a.Coordinate) == std::bit_cast<uint64_t>(b.Coordinate)
                         : a.Value == b.Value;
}

}  // namespace

TDescription Describe(const TGameObject &o) {
  TDescription d;
  o.Describe(d);
  return d;
}

std::string FactValue(const TFact &fact) {
  if (IsCoordinate(fact)) return ExactText(fact.Coordinate);
  if (fact.Role == TFact::Memory) return fact.Value ? "true" : "false";
  return std::to_string(fact.Value);
}

std::string FactWords(const TFact &fact) {
  const std::string name(fact.Name);
  if (fact.Role == TFact::Automaton) return name + " state " + FactValue(fact);
  return name + " " + FactValue(fact);
}

std::string DescriptionText(const TGameObject &o) {
  const TDescription d = Describe(o);
  std::string text = o.GetName() + " (" + std::string(d.Class) + "):";
  for (size_t i = 0; i < d.size(); ++i) text += (i ? ", " : " ") + FactWords(d[i]);
  return text;
}

uint64_t Fingerprint(const TGame &game) {
  THash h;
  game.ForEachSlot([&h](int slot, TGameObject *o) {
    TDescription d;
    o->Describe(d);
    h.Add(static_cast<uint64_t>(slot));
    for (const TFact &f : d) {
      // Role and index share one word: role 3 with index 2 gives 3 * 256 + 2 = 770. Fact names and
      // the class are not hashed.
      h.Add(uint64_t{f.Role} << 8 | f.Index);
      h.Add(IsCoordinate(f) ? std::bit_cast<uint64_t>(f.Coordinate) : static_cast<uint64_t>(f.Value));
    }
  });
  return h.Value;
}

std::string Differences(const TGame &before, const TGame &after) {
  std::string out;
  const int high = std::max(before.HighestSlot(), after.HighestSlot());
  for (int slot = 0; slot <= high; ++slot) {
    // A slot beyond one game's highest counts as empty, so extra objects in the longer registry
    // are reported as being only in that game.
    const TGameObject *a = slot <= before.HighestSlot() ? before.GameObjects[static_cast<size_t>(slot)] : nullptr;
    const TGameObject *b = slot <= after.HighestSlot() ? after.GameObjects[static_cast<size_t>(slot)] : nullptr;
    if (!a && !b) continue;
    std::string says;
    if (!a) {
      says = b->GetName() + " only in the new game";
    } else if (!b) {
      says = a->GetName() + " only in the old game";
    } else if (a->GetName() != b->GetName()) {
      says = "slot " + std::to_string(slot) + " holds " + b->GetName() + " instead of " + a->GetName();
    } else {
      const TDescription old = Describe(*a), now = Describe(*b);
      std::string changed;
      for (size_t i = 0; i < std::max(old.size(), now.size()); ++i) {
        // Facts are paired by position, so one missing in the middle shifts the rest and can make
        // them show up as changed too.
        if (i < old.size() && i < now.size() && SameSubject(old[i], now[i]) && SameValue(old[i], now[i])) continue;
        // The number is the name's, which is the same.
        if (i < now.size() && now[i].Role == TFact::Serial) continue;
        std::string what, was;
        // A fact past the end of the other list has no partner: a lost "lives 3" reads "no lives
        // instead of lives 3".
        if (i >= now.size()) {
          what = "no " + std::string(old[i].Name);
          was = FactWords(old[i]);
        } else if (i >= old.size()) {
          what = FactWords(now[i]);
          was = "none";
        } else {
          what = FactWords(now[i]);
          // An automaton's state says its own name; other facts need theirs once.
          was = SameSubject(old[i], now[i]) && now[i].Role != TFact::Automaton ? FactValue(old[i])
                                                                               : FactWords(old[i]);
        }
        changed += (changed.empty() ? "" : ", ") + what + " instead of " + was;
      }
      if (!changed.empty()) says = b->GetName() + ": " + changed;
    }
    if (!says.empty()) out += (out.empty() ? "" : "; ") + says;
  }
  return out;
}
