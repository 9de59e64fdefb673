#include "base/printf.h"
#include "game/compare.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "base/decimal.h"
#include "objects/gameobject.h"

namespace {

bool IsCoordinate(const TFact &f) { return f.Role == TFact::X || f.Role == TFact::Y; }

// The fact of a description about the same thing as f (its role and index),
// or nullptr.
const TFact *Counterpart(const TDescription &d, const TFact &f) {
  for (const TFact &g : d)
    if (g.Role == f.Role && g.Index == f.Index) return &g;
  return nullptr;
}

std::string TwoDecimals(double v) {
  return Printf("%.2f", v);
}

// A small distance, in two significant digits: "1.4e-14", "0.0031".
std::string ShortText(double v) {
  return Printf("%.2g", v);
}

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

std::string FactValue(const TFact &fact, TDigits digits) {
  if (IsCoordinate(fact)) return digits == TDigits::Exact ? ExactText(fact.Coordinate) : TwoDecimals(fact.Coordinate);
  if (fact.Role == TFact::Memory) return fact.Value ? "true" : "false";
  return std::to_string(fact.Value);
}

std::string FactWords(const TFact &fact, TDigits digits) {
  const std::string name(fact.Name);
  if (fact.Role == TFact::Automaton) return name + " state " + FactValue(fact, digits);
  if (fact.Role == TFact::InState) return name + " ticks in its state " + FactValue(fact, digits);
  return name + " " + FactValue(fact, digits);
}

std::string DescriptionText(const TGameObject &o) {
  const TDescription d = Describe(o);
  std::string text = o.GetName() + " (" + std::string(d.Class) + "):";
  for (size_t i = 0; i < d.size(); ++i) text += (i ? ", " : " ") + FactWords(d[i]);
  return text;
}

uint64_t Fingerprint(const TGame &game) {
  // Every fact's value in the order the object gives them, then the slot and
  // how many facts there were: two objects of different kinds, or bots of
  // different sizes, give different counts.
  TFactHash h;
  game.ForEachSlot([&h](int slot, TGameObject *o) {
    TDescription d(h);
    o->Describe(d);
    h.Add(static_cast<uint64_t>(slot) | static_cast<uint64_t>(d.size()) << 32);
  });
  return h.Value;
}

std::string Differences(const TGame &before, const TGame &after, TDigits digits) {
  std::string out;
  const int high = std::max(before.HighestSlot(), after.HighestSlot());
  for (int slot = 0; slot <= high; ++slot) {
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
      const auto add = [&changed](const std::string &words) { changed += (changed.empty() ? "" : ", ") + words; };
      // Where only one side has it: an automaton is the bot's, the rest the game's.
      const auto onlyIn = [](const TFact &f, const char *side) {
        return std::string(" only in the ") + side + (f.Role == TFact::Automaton ? " bot" : " game");
      };
      for (const TFact &f : now) {
        // The number is the name's, which is the same.
        if (f.Role == TFact::Serial) continue;
        const TFact *was = Counterpart(old, f);
        if (!was) {
          add(FactWords(f, digits) + onlyIn(f, "new"));
          continue;
        }
        if (SameValue(*was, f)) continue;
        // An automaton's state says its own name; other facts need theirs once.
        std::string words = FactWords(f, digits) + " instead of " +
                            (f.Role != TFact::Automaton && was->Name == f.Name ? FactValue(*was, digits)
                                                                             : FactWords(*was, digits));
        if (IsCoordinate(f) && FactValue(f, digits) == FactValue(*was, digits))
          words += ", apart by " + ShortText(std::fabs(f.Coordinate - was->Coordinate));
        add(words);
      }
      for (const TFact &f : old)
        if (f.Role != TFact::Serial && !Counterpart(now, f)) add(FactWords(f, digits) + onlyIn(f, "old"));
      if (!changed.empty()) says = b->GetName() + ": " + changed;
    }
    if (!says.empty()) out += (out.empty() ? "" : "; ") + says;
  }
  return out;
}
