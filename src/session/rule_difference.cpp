/*
 * Finds the first place where two records of applied rules part and puts it into words.
 * RuleDifference skips the common beginning with Same, then picks its wording by whether the
 * entries at that place turn up anywhere in the other record. Each record is looked up in the bot
 * of its own game, since the same slot may hold different rules there. AutomatonOf, StateOf and
 * RefsOf index without checking, so Fits must have accepted the record before they or Words are
 * called.
 */
#include "session/rule_difference.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "bot/cpuplayer.h"
#include "watch/automaton_text.h"

namespace {

const TAutomatonRules &AutomatonOf(const TBotRules &bot, const TRuleRun &r) {
  return bot.Automata[static_cast<size_t>(r.Automaton)];
}
const TState &StateOf(const TBotRules &bot, const TRuleRun &r) {
  return AutomatonOf(bot, r).States[static_cast<size_t>(r.State)];
}
const TRefs &RefsOf(const TBotRules &bot, const TRuleRun &r) {
  const TState &state = StateOf(bot, r);
  // Entry is a marker in place of a rule index and must not be used as one: it selects the actions
  // run on entering the state.
  return r.Rule == TRuleRun::Entry ? state.Entry : state.Rules[static_cast<size_t>(r.Rule)].Actions;
}

// The record is about a place that this bot has.
bool Fits(const TBotRules &bot, const TRuleRun &r) {
  // Each index is checked before the next lookup relies on it: the automaton, then its state, then
  // the state's rule.
  if (r.Automaton < 0 || static_cast<size_t>(r.Automaton) >= bot.Automata.size()) return false;
  const TAutomatonRules &a = AutomatonOf(bot, r);
  if (r.State < 0 || static_cast<size_t>(r.State) >= a.States.size()) return false;
  return r.Rule == TRuleRun::Entry || (r.Rule >= 0 && static_cast<size_t>(r.Rule) < a.States[static_cast<size_t>(r.State)].Rules.size());
}

// The same place, for the same event, doing the same in both bots.
bool Same(const TBotRules &oldBot, const TRuleRun &a, const TBotRules &newBot, const TRuleRun &b) {
  if (a.Slot != b.Slot || a.Automaton != b.Automaton || a.State != b.State || a.Rule != b.Rule || a.Event != b.Event)
    return false;
  // Equal records are still not the same when either bot lacks the place.
  if (!Fits(oldBot, a) || !Fits(newBot, b)) return false;
  const TState &was = StateOf(oldBot, a), &now = StateOf(newBot, b);
  if (a.Rule != TRuleRun::Entry) {
    const TRule &x = was.Rules[static_cast<size_t>(a.Rule)], &y = now.Rules[static_cast<size_t>(b.Rule)];
    if (!(x.On == y.On) || !(x.Guard == y.Guard) || x.Next != y.Next) return false;
  }
  const TRefs &refs = RefsOf(oldBot, a);
  if (!(refs == RefsOf(newBot, b))) return false;
  // Equal refs prove just equal numbers: z1 may be "steer" in one bot and "steer, step" in the
  // other, so the definitions are compared too. For a ref of another kind the Nests of the two
  // states must be equal.
  for (const TRef &ref : refs) {
    if (ref.Kind != TRef::Action) {
      if (was.Nests != now.Nests) return false;
    } else if (!(AutomatonOf(oldBot, a).Actions[ref.Number] == AutomatonOf(newBot, b).Actions[ref.Number])) {
      return false;
    }
  }
  return true;
}

// Line n of a text (from 1), without its indentation and its line end.
std::string LineOf(std::string_view text, int n) {
  size_t begin = 0;
  for (int line = 1; line < n; ++line) {
    begin = text.find('\n', begin);
    if (begin == std::string_view::npos) return {};
    ++begin;
  }
  size_t end = text.find('\n', begin);
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(begin, end - begin);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return std::string(line);
}

// "line 16: on e2 / z2", or for a bot compiled in "Monster state 1: on e2 / z2".
std::string Words(const TBotRules &bot, const TRuleRun &r) {
  const TState &state = StateOf(bot, r);
  const int line = r.Rule == TRuleRun::Entry ? state.Line : state.Rules[static_cast<size_t>(r.Rule)].Line;
  // Without a positive line number, or when that line is blank, the place is named by automaton,
  // state and rule text instead.
  if (line > 0) {
    const std::string text = LineOf(bot.Text, line);
    if (!text.empty()) return "line " + std::to_string(line) + ": " + text;
  }
  const std::string where = std::string(AutomatonOf(bot, r).Title) + " state " + std::to_string(r.State);
  if (r.Rule == TRuleRun::Entry) return where + " entry " + RefsText(bot, state.Nests, state.Entry);
  return where + ": " + RuleText(state.Rules[static_cast<size_t>(r.Rule)]);
}

// The actions of the same rule in both bots that do otherwise: " (z1 = steer
// instead of steer, step)"; "" when none.
std::string ActionsChanged(const TBotRules &oldBot, const TRuleRun &a, const TBotRules &newBot, const TRuleRun &b) {
  // Meant for rules with equal refs, whose texts can read alike although a z number now stands for
  // other primitives.
  if (!Fits(oldBot, a) || !Fits(newBot, b) || !(RefsOf(oldBot, a) == RefsOf(newBot, b))) return {};
  std::string out;
  uint32_t said = 0;  // bit n: zn said already
  for (const TRef &ref : RefsOf(newBot, b)) {
    // Each number is explained once: with z1, z2, z1, a changed z1 sets bit 1, and the third ref
    // is skipped.
    if (ref.Kind != TRef::Action || ((said >> ref.Number) & 1u) != 0) continue;
    const TActionDef &was = AutomatonOf(oldBot, a).Actions[ref.Number], &now = AutomatonOf(newBot, b).Actions[ref.Number];
    if (was == now) continue;
    said |= 1u << ref.Number;
    // Piece by piece: g++ 12 warns wrongly (-Wrestrict) on "z" + ... at -O3.
    out += out.empty() ? " (" : ", ";
    out += 'z';
    out += std::to_string(ref.Number);
    out += " = ";
    out += PrimitivesText(now);
    out += " instead of ";
    out += PrimitivesText(was);
  }
  if (!out.empty()) out += ')';
  return out;
}

const TBotRules *BotOf(const TGame &game, int slot) {
  // Null when there is no bot in the slot; such a record then matches nothing.
  const TCPUPlayer *bot = BotAt(game, slot);
  return bot ? &bot->Bot() : nullptr;
}

std::string NameOf(const TGame &game, int slot) {
  const TCPUPlayer *bot = BotAt(game, slot);
  return bot ? bot->GetName() : "slot " + std::to_string(slot);
}

}  // namespace

std::string RuleDifference(const TGame &oldGame, const std::vector<TRuleRun> &old, const TGame &newGame,
                           const std::vector<TRuleRun> &now) {
  // A record names a rule of the bot in its slot, in its own game.
  const auto same = [&](const TRuleRun &a, const TRuleRun &b) {
    const TBotRules *x = BotOf(oldGame, a.Slot), *y = BotOf(newGame, b.Slot);
    return x && y && Same(*x, a, *y, b);
  };
  size_t k = 0;
  while (k < old.size() && k < now.size() && same(old[k], now[k])) ++k;
  // From here k is the first index where the records part, or the length of the shorter one.
  if (k == old.size() && k == now.size()) return {};
  const auto said = [](const TGame &game, const TRuleRun &r) {
    const TBotRules *bot = BotOf(game, r.Slot);
    return bot && Fits(*bot, r) ? Words(*bot, r) : std::string("a rule the bot does not have");
  };
  // The whole record is searched, not just from k on, so a rule that merely ran at another time is
  // not reported as missing.
  const auto inOld = [&](const TRuleRun &b) {
    return std::any_of(old.begin(), old.end(), [&](const TRuleRun &a) { return same(a, b); });
  };
  const auto inNew = [&](const TRuleRun &a) {
    return std::any_of(now.begin(), now.end(), [&](const TRuleRun &b) { return same(a, b); });
  };
  if (k < old.size() && k < now.size()) {
    const TRuleRun &a = old[k], &b = now[k];
    const bool samePlace = a.Slot == b.Slot && a.Automaton == b.Automaton && a.State == b.State &&
                           a.Rule == b.Rule && a.Event == b.Event;
    // The same place for the same event, yet not the same: the rule itself was changed. Both
    // wordings are given, with the actions that now do otherwise.
    if (samePlace) {
      const TBotRules *x = BotOf(oldGame, a.Slot), *y = BotOf(newGame, b.Slot);
      return NameOf(newGame, b.Slot) + " ran " + said(newGame, b) + " instead of " + said(oldGame, a) +
             (x && y ? ActionsChanged(*x, a, *y, b) : std::string());
    }
    // With old A, B and new C, B, neither A nor C is in the other record, so C ran instead of A.
    // With old A, B and new A, C, B, the records part at C against B, and just C is new.
    const bool newOnly = !inOld(b), oldOnly = !inNew(a);
    if (newOnly && oldOnly && a.Slot == b.Slot)
      return NameOf(newGame, b.Slot) + " ran " + said(newGame, b) + " instead of " + said(oldGame, a);
    if (newOnly) return NameOf(newGame, b.Slot) + " ran " + said(newGame, b) + " only in the new game";
    if (oldOnly) return NameOf(oldGame, a.Slot) + " ran " + said(oldGame, a) + " only in the old game";
    // Both rules occur in both records, so what changed is the order or the number of runs, as in
    // A, B against B, A.
    return NameOf(newGame, b.Slot) + " ran " + said(newGame, b) + " where in the old game " + NameOf(oldGame, a.Slot) +
           " ran " + said(oldGame, a);
  }
  // The old record is the beginning of the new one. Old A against new A, A gives "once more";
  // against new A, B it gives "only".
  if (k < now.size()) {
    const TRuleRun &b = now[k];
    return NameOf(newGame, b.Slot) + " ran " + said(newGame, b) + (inOld(b) ? " once more" : " only") + " in the new game";
  }
  // The remaining case: the new record ended first, so old[k] exists.
  const TRuleRun &a = old[k];
  return NameOf(oldGame, a.Slot) + " ran " + said(oldGame, a) + (inNew(a) ? " once more" : " only") + " in the old game";
}
