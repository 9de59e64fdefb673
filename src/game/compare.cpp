#include "game/compare.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "base/decimal.h"
#include "bot/cpuplayer.h"
#include "objects/gameobject.h"
#include "objects/missle.h"

namespace {

// FNV-1a over 64-bit words, mixed: enough to tell two games apart.
struct THash {
  uint64_t Value = 14695981039346656037ull;
  void Add(uint64_t v) {
    Value ^= v + 0x9E3779B97F4A7C15ull + (Value << 6) + (Value >> 2);
    Value *= 1099511628211ull;
  }
};

// The facts of an object, by name, as they are compared. A bot's automata are
// named by their titles and told apart by their places in the bot.
std::vector<std::pair<std::string, std::string>> Facts(const TGameObject &o) {
  std::vector<std::pair<std::string, std::string>> facts = {
      {"x", ExactText(o.X)}, {"y", ExactText(o.Y)}, {"heading", std::to_string(o.Direction)}};
  if (const TPlayer *p = o.AsPlayer()) {
    facts.push_back({"lives", std::to_string(p->Lives)});
    facts.push_back({"reload count", std::to_string(p->ReloadCount)});
    facts.push_back({"turn count", std::to_string(p->TurnCount)});
  }
  if (const auto *bot = dynamic_cast<const TCPUPlayer *>(&o))
    for (size_t a = 0; a < bot->Bot().Automata.size(); ++a)
      facts.push_back({"automaton " + std::to_string(a),
                       std::string(bot->Bot().Automata[a].Title) + " state " + std::to_string(bot->State[a])});
  return facts;
}

}  // namespace

uint64_t Fingerprint(const TGame &game) {
  THash h;
  game.ForEachSlot([&h](int slot, TGameObject *o) {
    h.Add(static_cast<uint64_t>(slot));
    h.Add(std::bit_cast<uint64_t>(o->X));
    h.Add(std::bit_cast<uint64_t>(o->Y));
    h.Add(static_cast<uint32_t>(o->Direction));
    if (const TPlayer *p = o->AsPlayer()) {
      h.Add(static_cast<uint32_t>(p->Lives));
      h.Add(static_cast<uint32_t>(p->ReloadCount));
      h.Add(static_cast<uint32_t>(p->TurnCount));
      if (const auto *bot = dynamic_cast<const TCPUPlayer *>(p))
        for (size_t a = 0; a < bot->Bot().Automata.size(); ++a) h.Add(static_cast<uint32_t>(bot->State[a]) + (a << 32));
    } else {
      h.Add(~0ull);
    }
  });
  return h.Value;
}

std::string Differences(const TGame &before, const TGame &after) {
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
      const auto old = Facts(*a), now = Facts(*b);
      std::string changed;
      auto said = [](const std::pair<std::string, std::string> &fact) {
        // An automaton's state says its own name; other facts need theirs.
        return fact.first.rfind("automaton ", 0) == 0 ? fact.second : fact.first + " " + fact.second;
      };
      for (size_t i = 0; i < std::max(old.size(), now.size()); ++i) {
        if (i < old.size() && i < now.size() && old[i] == now[i]) continue;
        const std::string what = i < now.size() ? said(now[i]) : "no " + old[i].first;
        const std::string was = i < old.size() ? (i < now.size() && old[i].first == now[i].first &&
                                                          old[i].first.rfind("automaton ", 0) != 0
                                                      ? old[i].second
                                                      : said(old[i]))
                                               : "none";
        changed += (changed.empty() ? "" : ", ") + what + " instead of " + was;
      }
      if (!changed.empty()) says = b->GetName() + ": " + changed;
    }
    if (!says.empty()) out += (out.empty() ? "" : "; ") + says;
  }
  return out;
}
