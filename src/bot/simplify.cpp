#include "bot/simplify.h"

#include <algorithm>

#include "bot/analysis.h"

namespace {

// The terms of a guard with constants applied: a term that never holds is
// dropped, a test of a constant of the value wanted too. An empty list with
// holds: the guard always holds.
struct TReduced {
  std::vector<TTerm> Terms;
  bool Always = false;
};

bool Implies(const TTerm &general, const TTerm &special) {
  // Every test of general is a test of special with the same value.
  return (general.Mask & special.Mask) == general.Mask && (special.Want & general.Mask) == general.Want;
}

TReduced Reduce(const TAutomatonRules &automaton, const TGuard &guard) {
  TReduced out;
  if (guard.empty()) {
    out.Always = true;
    return out;
  }
  for (TTerm t : guard) {
    bool never = false;
    for (int n = 1; n <= MaxInputs; ++n) {
      if (!t.Tests(n)) continue;
      const int c = ConstantInput(automaton, n);
      if (c < 0) continue;
      if ((c == 1) != t.Wants(n)) never = true;
      const auto bit = static_cast<uint8_t>(1u << (n - 1));
      t.Mask = static_cast<uint8_t>(t.Mask & ~bit);
      t.Want = static_cast<uint8_t>(t.Want & ~bit);
    }
    if (!never) out.Terms.push_back(t);
  }
  // Joined and implied terms, until none is left to join.
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < out.Terms.size() && !changed; ++i)
      for (size_t j = 0; j < out.Terms.size() && !changed; ++j) {
        if (i == j) continue;
        const TTerm a = out.Terms[i], b = out.Terms[j];
        if (Implies(a, b)) {
          // b is a (twice), or asks more than a: a holds whenever b does.
          out.Terms.erase(out.Terms.begin() + static_cast<long>(j));
          changed = true;
        } else if (a.Mask == b.Mask) {
          const auto differ = static_cast<uint8_t>(a.Want ^ b.Want);
          if (differ != 0 && (differ & (differ - 1)) == 0) {
            // "p and x or p and not x": p.
            out.Terms[std::min(i, j)] = {static_cast<uint8_t>(a.Mask & ~differ), static_cast<uint8_t>(a.Want & ~differ)};
            out.Terms.erase(out.Terms.begin() + static_cast<long>(std::max(i, j)));
            changed = true;
          }
        }
      }
  }
  out.Always = std::any_of(out.Terms.begin(), out.Terms.end(), [](const TTerm &t) { return t.Mask == 0; });
  return out;
}

void Uses(const TRefs &refs, std::array<bool, MaxActions + 1> &used) {
  for (const TRef &r : refs)
    if (r.Kind == TRef::Action && r.Number <= MaxActions) used[r.Number] = true;
}

void Renumber(TRefs &refs, const std::array<uint8_t, MaxActions + 1> &number) {
  for (auto &r : refs.Items)
    if (&r < refs.Items.data() + refs.Count && r.Kind == TRef::Action && r.Number <= MaxActions) r.Number = number[r.Number];
}

// One round: what the analysis of the bot finds is taken out of its draft.
TBotDraft Round(const TBotRules &bot) {
  TBotDraft draft = DraftOf(bot);
  const TBotAnalysis analysis = AnalyzeBot(bot);
  for (size_t a = 0; a < draft.Automata.size(); ++a) {
    TDraftAutomaton &automaton = draft.Automata[a];
    const TAutomatonRules &tables = bot.Automata[a];
    const TAutomatonAnalysis &found = analysis.Automata[a];
    if (!found.Nested) {
      // Never handles an event: it stays in its first state.
      automaton.States.resize(std::min<size_t>(automaton.States.size(), 1));
      for (TDraftState &state : automaton.States) {
        state.Rules.clear();
        state.Entry = {};
        state.Nests = -1;
      }
    }
    for (size_t s = 0; s < automaton.States.size(); ++s) {
      TDraftState &state = automaton.States[s];
      const TStateAnalysis &stateFound = found.States[s];
      if (!stateFound.Reachable) {
        state.Rules.clear();
        state.Entry = {};
        state.Nests = -1;
        continue;
      }
      std::vector<TDraftRule> kept;
      for (size_t i = 0; i < state.Rules.size(); ++i) {
        TDraftRule rule = state.Rules[i];
        const TRuleAnalysis &r = stateFound.Rules[i];
        if (!r.CanApply) continue;
        if (!r.ChoiceReplaced.empty()) rule.Next = NoState;
        if (rule.Actions.empty() && rule.Next == NoState) continue;
        const TReduced reduced = Reduce(tables, rule.Guard);
        if (!reduced.Always && reduced.Terms.empty()) continue;
        rule.Guard = {};
        if (!reduced.Always)
          for (const TTerm &t : reduced.Terms) rule.Guard.Terms[rule.Guard.Count++] = t;
        kept.push_back(rule);
      }
      state.Rules = std::move(kept);
    }
    // States never entered at the end go; the others keep their numbers.
    while (automaton.States.size() > 1 && !found.States[automaton.States.size() - 1].Reachable)
      automaton.States.pop_back();

    // Inputs that some guard tests, numbered anew in their order.
    std::array<bool, MaxInputs + 1> tested{};
    for (const TDraftState &state : automaton.States)
      for (const TDraftRule &rule : state.Rules)
        for (int n = 1; n <= MaxInputs; ++n)
          if (rule.Guard.Tests(n)) tested[static_cast<size_t>(n)] = true;
    std::array<int, MaxInputs + 1> input{};
    decltype(automaton.Inputs) inputs{};
    decltype(automaton.After) after{};
    int nextInput = 0;
    for (int n = 1; n <= MaxInputs; ++n)
      if (tested[static_cast<size_t>(n)]) {
        input[static_cast<size_t>(n)] = ++nextInput;
        inputs[static_cast<size_t>(nextInput)] = automaton.Inputs[static_cast<size_t>(n)];
        after[static_cast<size_t>(nextInput)] = automaton.After[static_cast<size_t>(n)];
      }
    automaton.Inputs = inputs;
    automaton.After = after;
    for (TDraftState &state : automaton.States)
      for (TDraftRule &rule : state.Rules)
        for (TTerm &t : rule.Guard.Terms) {
          TTerm moved;
          for (int n = 1; n <= MaxInputs; ++n)
            if (t.Tests(n)) {
              const auto bit = static_cast<uint8_t>(1u << (input[static_cast<size_t>(n)] - 1));
              moved.Mask = static_cast<uint8_t>(moved.Mask | bit);
              if (t.Wants(n)) moved.Want = static_cast<uint8_t>(moved.Want | bit);
            }
          t = moved;
        }

    // Actions that some rule or entry runs, numbered anew in their order.
    std::array<bool, MaxActions + 1> used{};
    for (const TDraftState &state : automaton.States) {
      Uses(state.Entry, used);
      for (const TDraftRule &rule : state.Rules) Uses(rule.Actions, used);
    }
    std::array<uint8_t, MaxActions + 1> number{};
    decltype(automaton.Actions) actions{};
    int nextAction = 0;
    for (int n = 1; n <= MaxActions; ++n)
      if (used[static_cast<size_t>(n)]) {
        number[static_cast<size_t>(n)] = static_cast<uint8_t>(++nextAction);
        actions[static_cast<size_t>(nextAction)] = automaton.Actions[static_cast<size_t>(n)];
      }
    automaton.Actions = actions;
    for (TDraftState &state : automaton.States) {
      Renumber(state.Entry, number);
      for (TDraftRule &rule : state.Rules) Renumber(rule.Actions, number);
    }
  }
  return draft;
}

}  // namespace

TBotDraft SimplifiedDraft(const TBotRules &bot) {
  TBotDraft draft = Round(bot);
  // Each round can only take out; a bound all the same.
  for (int round = 0; round < 64; ++round) {
    const auto tables = CompileBot(draft, "", bot.Origin.Kind, std::string(bot.Origin.Path));
    TBotDraft next = Round(*tables);
    if (next == draft) break;
    draft = std::move(next);
  }
  return draft;
}
