#include "bot/analysis.h"

#include <algorithm>
#include <deque>
#include <set>

namespace {

using TEvents = std::set<int32_t>;

std::string EventList(const TEvents &events) {
  std::string text;
  for (int32_t e : events) {
    if (!text.empty()) text += ", ";
    text += 'e';
    text += std::to_string(e);
  }
  return text.empty() ? "none" : text;
}

// Why a guard can never hold, or "".
std::string GuardNeverHolds(const TAutomatonRules &automaton, const TGuard &guard) {
  for (int n = 1; n <= MaxInputs; ++n) {
    if (!guard.Tests(n)) continue;
    const int constant = ConstantInput(automaton, n);
    if (constant >= 0 && (constant == 1) != guard.Wants(n))
      return "x" + std::to_string(n) + " is always " + (constant ? "true" : "false");
  }
  return "";
}

bool GuardAlwaysHolds(const TAutomatonRules &automaton, const TGuard &guard) {
  for (int n = 1; n <= MaxInputs; ++n)
    if (guard.Tests(n) && ConstantInput(automaton, n) != (guard.Wants(n) ? 1 : 0)) return false;
  return true;
}

bool Refers(const TRefs &refs, TRef::TKind kind) {
  return std::any_of(refs.begin(), refs.end(), [kind](const TRef &r) { return r.Kind == kind; });
}

class TAnalyzer {
 public:
  explicit TAnalyzer(const TBotRules &bot) : bot_(bot), events_(bot.Automata.size()) {
    out_.Automata.resize(bot.Automata.size());
    for (size_t a = 0; a < bot.Automata.size(); ++a) {
      auto &states = out_.Automata[a].States;
      states.resize(bot.Automata[a].States.size());
      for (size_t s = 0; s < states.size(); ++s) {
        states[s].Reachable = false;
        states[s].Rules.resize(bot.Automata[a].States[s].Rules.size());
      }
      if (a > 0) out_.Automata[a].Nested = false;
    }
    for (size_t a = 0; a < bot.Automata.size(); ++a)
      for (size_t s = 0; s < bot.Automata[a].States.size(); ++s)
        if (const int32_t b = bot.Automata[a].States[s].Nests; b >= 0 && static_cast<size_t>(b) < bot.Automata.size()) {
          out_.Automata[static_cast<size_t>(b)].Nested = true;
          out_.Automata[static_cast<size_t>(b)].Parent = static_cast<int>(a);
          out_.Automata[static_cast<size_t>(b)].ParentState = static_cast<int>(s);
        }
  }

  TBotAnalysis Run() {
    if (bot_.Automata.empty()) return out_;
    events_[0] = TEvents(std::begin(RaisedEvents), std::end(RaisedEvents));
    // Parents before the automata they nest: nesting has no cycle.
    std::deque<int> order{0};
    std::vector<bool> done(bot_.Automata.size(), false);
    while (!order.empty()) {
      const int a = order.front();
      order.pop_front();
      if (done[static_cast<size_t>(a)]) continue;
      done[static_cast<size_t>(a)] = true;
      Analyze(a);
      for (size_t s = 0; s < bot_.Automata[static_cast<size_t>(a)].States.size(); ++s)
        if (const int32_t b = bot_.Automata[static_cast<size_t>(a)].States[s].Nests; b >= 0) {
          events_[static_cast<size_t>(b)] = EventsPassed(a, static_cast<int>(s));
          order.push_back(b);
        }
    }
    // Automata that nothing reaches: no event, no state entered but 0.
    for (size_t a = 0; a < bot_.Automata.size(); ++a)
      if (!done[a]) Analyze(static_cast<int>(a));
    return out_;
  }

 private:
  // Which rules can apply and which states can be entered, for the events
  // that reach automaton a.
  void Analyze(int a) {
    const TAutomatonRules &automaton = bot_.Automata[static_cast<size_t>(a)];
    TAutomatonAnalysis &result = out_.Automata[static_cast<size_t>(a)];
    const TEvents &events = events_[static_cast<size_t>(a)];
    result.Events.assign(events.begin(), events.end());
    for (size_t s = 0; s < automaton.States.size(); ++s) {
      const auto &rules = automaton.States[s].Rules;
      for (size_t i = 0; i < rules.size(); ++i) {
        TRuleAnalysis &r = result.States[s].Rules[i];
        const TRule &rule = rules[i];
        const bool someEvent = std::any_of(events.begin(), events.end(), [&](int32_t e) { return rule.On.Has(e); });
        if (!someEvent) {
          r.CanApply = false;
          r.WhyNot = "none of its events reaches this automaton (it gets " + EventList(events) + ")";
          continue;
        }
        if (const std::string why = GuardNeverHolds(automaton, rule.Guard); !why.empty()) {
          r.CanApply = false;
          r.WhyNot = "its guard never holds: " + why;
          continue;
        }
        if (rule.Next == NoState) continue;
        // Replaced for every one of its events by a later rule that always
        // applies and always chooses.
        int replacer = -1;
        bool always = true;
        for (int32_t e : events) {
          if (!rule.On.Has(e)) continue;
          int found = -1;
          for (size_t j = i + 1; j < rules.size() && found < 0; ++j)
            if (rules[j].On.Has(e) && rules[j].Next != NoState && GuardAlwaysHolds(automaton, rules[j].Guard))
              found = static_cast<int>(j);
          if (found < 0) always = false;
          if (replacer < 0) replacer = found;
        }
        if (always && replacer >= 0) {
          const TRule &later = rules[static_cast<size_t>(replacer)];
          r.ChoiceReplaced = "the next state it names is always replaced by a later rule's" +
                             (later.Line > 0 ? " (line " + std::to_string(later.Line) + ")" : std::string());
        }
      }
    }
    // States entered from state 0 by the rules that can choose them.
    std::deque<int32_t> todo{0};
    if (!result.States.empty()) result.States[0].Reachable = true;
    while (!todo.empty()) {
      const int32_t s = todo.front();
      todo.pop_front();
      const auto &rules = automaton.States[static_cast<size_t>(s)].Rules;
      for (size_t i = 0; i < rules.size(); ++i) {
        const TRuleAnalysis &r = result.States[static_cast<size_t>(s)].Rules[i];
        const int32_t next = rules[i].Next;
        if (!r.CanApply || !r.ChoiceReplaced.empty() || next == NoState || next == s) continue;
        if (next < 0 || static_cast<size_t>(next) >= result.States.size()) continue;
        if (!result.States[static_cast<size_t>(next)].Reachable) {
          result.States[static_cast<size_t>(next)].Reachable = true;
          todo.push_back(next);
        }
      }
    }
    for (TStateAnalysis &state : result.States)
      if (!state.Reachable)
        for (TRuleAnalysis &r : state.Rules)
          if (r.CanApply) {
            r.CanApply = false;
            r.WhyNot = "its state can never be entered";
            r.ChoiceReplaced.clear();
          }
  }

  // The events that automaton a hands on to the automaton nested in its
  // state s: those of the rules there that pass the event on, those that
  // bring it into s when its entry passes them, e0 when a rule or the entry
  // starts it, and the tick when a is the top automaton.
  TEvents EventsPassed(int a, int s) const {
    TEvents passed;
    const TAutomatonRules &automaton = bot_.Automata[static_cast<size_t>(a)];
    const TAutomatonAnalysis &result = out_.Automata[static_cast<size_t>(a)];
    if (!result.States[static_cast<size_t>(s)].Reachable) return passed;
    const TEvents &events = events_[static_cast<size_t>(a)];
    const TState &state = automaton.States[static_cast<size_t>(s)];
    for (size_t i = 0; i < state.Rules.size(); ++i) {
      const TRule &rule = state.Rules[i];
      if (!result.States[static_cast<size_t>(s)].Rules[i].CanApply) continue;
      if (Refers(rule.Actions, TRef::Pass))
        for (int32_t e : events)
          if (rule.On.Has(e)) passed.insert(e);
      if (Refers(rule.Actions, TRef::Start)) passed.insert(StartEvent);
    }
    // The entry runs on the events of the rules that bring the automaton in.
    const bool passOnEntry = Refers(state.Entry, TRef::Pass), startOnEntry = Refers(state.Entry, TRef::Start);
    if (passOnEntry || startOnEntry)
      for (size_t t = 0; t < automaton.States.size(); ++t) {
        if (static_cast<int>(t) == s || !result.States[t].Reachable) continue;
        const auto &rules = automaton.States[t].Rules;
        for (size_t i = 0; i < rules.size(); ++i) {
          const TRuleAnalysis &r = result.States[t].Rules[i];
          if (rules[i].Next != s || !r.CanApply || !r.ChoiceReplaced.empty()) continue;
          if (startOnEntry) passed.insert(StartEvent);
          if (passOnEntry)
            for (int32_t e : events)
              if (rules[i].On.Has(e)) passed.insert(e);
        }
      }
    if (a == 0) passed.insert(TickEvent);
    return passed;
  }

  const TBotRules &bot_;
  std::vector<TEvents> events_;
  TBotAnalysis out_;
};

}  // namespace

int ConstantInput(const TAutomatonRules &automaton, int input) {
  switch (automaton.Inputs[static_cast<size_t>(input)]) {
    case TSource::True: return 1;
    case TSource::False:
    case TSource::Unbound: return 0;
    default: return -1;
  }
}

TBotAnalysis AnalyzeBot(const TBotRules &bot) { return TAnalyzer(bot).Run(); }
