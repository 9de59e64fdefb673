#include "bot/analysis.h"

#include <algorithm>
#include <array>
#include <deque>
#include <set>

#include "bot/words.h"

namespace {

using TEvents = std::set<int32_t>;

std::string EventList(const TEvents &events) {
  std::string text;
  for (int32_t e : events) {
    if (!text.empty()) text += ", ";
    text += EventName(e);
  }
  return text.empty() ? "none" : text;
}

// Why a term can never hold, or "": an input it tests is a constant of the
// other value.
std::string TermNeverHolds(const TAutomatonRules &automaton, const TTerm &term) {
  for (int n = 1; n <= MaxInputs; ++n) {
    if (!term.Tests(n)) continue;
    const int constant = ConstantInput(automaton, n);
    if (constant >= 0 && (constant == 1) != term.Wants(n)) {
      // Piece by piece: g++ 12 warns wrongly (-Wrestrict) on "x" + ... at -O3.
      std::string why = "x";
      why += std::to_string(n);
      return why + " is always " + (constant ? "true" : "false");
    }
  }
  return "";
}

bool TermAlwaysHolds(const TAutomatonRules &automaton, const TTerm &term) {
  for (int n = 1; n <= MaxInputs; ++n)
    if (term.Tests(n) && ConstantInput(automaton, n) != (term.Wants(n) ? 1 : 0)) return false;
  return true;
}

// Why a guard can never hold, or "": every term of it never holds.
std::string GuardNeverHolds(const TAutomatonRules &automaton, const TGuard &guard) {
  if (guard.Count == 1) return TermNeverHolds(automaton, guard.Terms[0]);
  std::string why;
  for (const TTerm &term : guard) {
    const std::string never = TermNeverHolds(automaton, term);
    if (never.empty()) return "";
    why += (why.empty() ? "" : "; ") + never + " in '" + TermText(term) + "'";
  }
  return why;
}

// A guard without terms holds; so does one with a term that always holds.
bool GuardAlwaysHolds(const TAutomatonRules &automaton, const TGuard &guard) {
  if (guard.empty()) return true;
  return std::any_of(guard.begin(), guard.end(), [&](const TTerm &t) { return TermAlwaysHolds(automaton, t); });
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
    events_[0] = TopEvents(bot_);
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
        // The guard can hold, but some of its terms never do.
        if (rule.Guard.Count > 1)
          for (const TTerm &term : rule.Guard)
            if (const std::string never = TermNeverHolds(automaton, term); !never.empty())
              r.DeadTerms.push_back("'" + TermText(term) + "' never holds: " + never);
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
            r.DeadTerms.clear();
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
  // An unbound input reads false.
  return WordOf(automaton.Inputs[static_cast<size_t>(input)]).Constant;
}

TBotAnalysis AnalyzeBot(const TBotRules &bot) { return TAnalyzer(bot).Run(); }

std::set<int32_t> TopEvents(const TBotRules &bot) {
  std::set<int32_t> events;
  for (const TEventWord &w : EventWords)
    if (w.Kind == TEventWord::Raised ||
        ((w.Kind == TEventWord::Start || w.Kind == TEventWord::Named || w.Kind == TEventWord::Tick) &&
         !bot.Automata.empty() &&
         NamesEvent(bot.Automata[0], w.Event)))
      events.insert(w.Event);
  return events;
}

namespace {

// Counts that stop growing at a bound far above any limit, so no table can
// make them wrap.
constexpr uint64_t Huge = uint64_t{1} << 60;
uint64_t Add(uint64_t a, uint64_t b) { return std::min(Huge, a + b); }


class TWork {
 public:
  explicit TWork(const TBotRules &bot) : bot_(bot), memo_(bot.Automata.size()) {}

  // The most events handled in all when automaton a handles event e: one,
  // and in its worst state, what every rule that may apply to e hands on,
  // and what the entry of the worst state those rules may choose hands on.
  uint64_t Handled(int32_t a, int32_t e, int depth = 0) {
    if (a < 0 || static_cast<size_t>(a) >= bot_.Automata.size()) return 0;
    uint64_t &memo = memo_[static_cast<size_t>(a)][EventIndex(e)];
    if (memo != 0) return memo;
    // Nesting has no cycle in a bot that loaded; a table that had one costs no more than this.
    if (depth > MaxAutomata) return Huge;
    uint64_t most = 1;
    const auto &states = bot_.Automata[static_cast<size_t>(a)].States;
    for (size_t s = 0; s < states.size(); ++s) most = std::max(most, InState(a, static_cast<int32_t>(s), e, depth));
    return memo = most;
  }

  // Handling e in state s of automaton a.
  uint64_t InState(int32_t a, int32_t s, int32_t e, int depth) {
    const auto &states = bot_.Automata[static_cast<size_t>(a)].States;
    const TState &state = states[static_cast<size_t>(s)];
    uint64_t total = 1, entry = 0;
    for (const TRule &rule : state.Rules) {
      if (!rule.On.Has(e)) continue;
      total = Add(total, Refs(rule.Actions, state.Nests, e, depth));
      if (rule.Next != NoState && rule.Next != s && static_cast<size_t>(rule.Next) < states.size()) {
        const TState &entered = states[static_cast<size_t>(rule.Next)];
        entry = std::max(entry, Refs(entered.Entry, entered.Nests, e, depth));
      }
    }
    return Add(total, entry);
  }

  uint64_t Refs(const TRefs &refs, int32_t nested, int32_t e, int depth) {
    uint64_t total = 0;
    for (const TRef &ref : refs)
      if (ref.Kind != TRef::Action) total = Add(total, Handled(nested, ref.Kind == TRef::Pass ? e : StartEvent, depth + 1));
    return total;
  }

  // Where automaton a, handling e, first makes more than the bound: the
  // deepest automaton that does, and in it the rule (or the entry) at which
  // the count goes past the bound.
  void Explain(int32_t a, int32_t e, TBotWork &work) {
    const TAutomatonRules &automaton = bot_.Automata[static_cast<size_t>(a)];
    const auto over = [](uint64_t n) { return n > MaxHandledPerEvent; };
    for (size_t si = 0; si < automaton.States.size(); ++si) {
      const auto s = static_cast<int32_t>(si);
      const uint64_t inState = InState(a, s, e, 0);
      if (!over(inState)) continue;
      const TState &state = automaton.States[si];
      // Something nested makes too much of it on its own: the fault is there.
      const auto deeper = [&](const TRefs &refs, int32_t nested) {
        for (const TRef &ref : refs) {
          if (ref.Kind == TRef::Action) continue;
          const int32_t passed = ref.Kind == TRef::Pass ? e : StartEvent;
          if (over(Handled(nested, passed))) {
            Explain(nested, passed, work);
            return true;
          }
        }
        return false;
      };
      const std::string where = "for one e" + std::to_string(e) + ", automaton " + std::string(automaton.Title) +
                                " in state " + std::to_string(s) + " may handle up to " + std::to_string(inState) +
                                " events in all, more than the " + std::to_string(MaxHandledPerEvent) +
                                " a bot may handle for one event";
      const auto says = [&](const TRefs &refs, int32_t nested, const std::string &what) {
        uint64_t most = 0;
        int times = 0;
        for (const TRef &ref : refs)
          if (ref.Kind != TRef::Action) {
            ++times;
            most = std::max(most, Handled(nested, ref.Kind == TRef::Pass ? e : StartEvent));
          }
        const std::string title = nested >= 0 ? std::string(bot_.Automata[static_cast<size_t>(nested)].Title) : "?";
        return where + " (" + what + " hands the event on " + std::to_string(times) + (times == 1 ? " time" : " times") +
               " to " + title + ", which may handle up to " + std::to_string(most) + " for one)";
      };
      uint64_t total = 1;
      for (const TRule &rule : state.Rules) {
        if (!rule.On.Has(e)) continue;
        if (deeper(rule.Actions, state.Nests)) return;
        total = Add(total, Refs(rule.Actions, state.Nests, e, 0));
        if (over(total)) {
          work.Line = rule.Line;
          work.TooMuch = says(rule.Actions, state.Nests, "this rule");
          return;
        }
      }
      // The rules alone stay within the bound: the entry of a state they
      // choose takes it past.
      for (const TRule &rule : state.Rules) {
        if (!rule.On.Has(e) || rule.Next == NoState || rule.Next == s) continue;
        if (static_cast<size_t>(rule.Next) >= automaton.States.size()) continue;
        const TState &entered = automaton.States[static_cast<size_t>(rule.Next)];
        if (deeper(entered.Entry, entered.Nests)) return;
        if (over(Add(total, Refs(entered.Entry, entered.Nests, e, 0)))) {
          work.Line = entered.Line;
          work.TooMuch = says(entered.Entry, entered.Nests,
                              "the entry of state " + std::to_string(rule.Next) + ", chosen at line " +
                                  std::to_string(rule.Line) + ",");
          return;
        }
      }
    }
  }

 private:
  const TBotRules &bot_;
  std::vector<std::array<uint64_t, EventCount>> memo_;
};

// What handling an event makes the bot write (the lines: three for each
// event handled, one for each step, which a wall may block) or do (the
// primitives that the rules' actions and the chosen state's entry run), as
// TWork counts the events handled.
class TCost {
 public:
  enum TKind { Lines, Primitives };
  TCost(const TBotRules &bot, TKind kind)
      : bot_(bot), memo_(bot.Automata.size()), kind_(kind), perEvent_(kind == Lines ? 3 : 0),
        bound_(kind == Lines ? MaxLinesPerEvent : MaxPrimitivesPerEvent) {
    for (auto &events : memo_) events.fill(Unknown);
  }
  uint64_t Bound() const { return bound_; }

  uint64_t Of(int32_t a, int32_t e, int depth = 0) {
    if (a < 0 || static_cast<size_t>(a) >= bot_.Automata.size()) return 0;
    uint64_t &memo = memo_[static_cast<size_t>(a)][EventIndex(e)];
    // Known already (0 is a count too: an automaton that runs no primitive).
    if (memo != Unknown) return memo;
    if (depth > MaxAutomata) return Huge;
    uint64_t most = perEvent_;
    const auto &states = bot_.Automata[static_cast<size_t>(a)].States;
    for (size_t s = 0; s < states.size(); ++s) most = std::max(most, InState(a, static_cast<int32_t>(s), e, depth));
    return memo = most;
  }

  uint64_t InState(int32_t a, int32_t s, int32_t e, int depth) {
    const TAutomatonRules &automaton = bot_.Automata[static_cast<size_t>(a)];
    const TState &state = automaton.States[static_cast<size_t>(s)];
    uint64_t total = perEvent_, entry = 0;
    for (const TRule &rule : state.Rules) {
      if (!rule.On.Has(e)) continue;
      total = Add(total, Refs(automaton, rule.Actions, state.Nests, e, depth));
      if (rule.Next != NoState && rule.Next != s && static_cast<size_t>(rule.Next) < automaton.States.size()) {
        const TState &entered = automaton.States[static_cast<size_t>(rule.Next)];
        entry = std::max(entry, Refs(automaton, entered.Entry, entered.Nests, e, depth));
      }
    }
    return Add(total, entry);
  }

  uint64_t Refs(const TAutomatonRules &automaton, const TRefs &refs, int32_t nested, int32_t e, int depth) {
    uint64_t total = 0;
    for (const TRef &ref : refs) {
      if (ref.Kind == TRef::Action) {
        if (ref.Number < automaton.Actions.size())
          for (TPrimitive p : automaton.Actions[ref.Number])
            if (kind_ == Primitives || p == TPrimitive::Step) total = Add(total, 1);
      } else {
        total = Add(total, Of(nested, ref.Kind == TRef::Pass ? e : StartEvent, depth + 1));
      }
    }
    return total;
  }

  // The rule (or the entry) at which the work of automaton a for event e
  // first goes past the bound, in the deepest automaton that goes past it.
  void Explain(int32_t a, int32_t e, TBotWork &work) {
    const TAutomatonRules &automaton = bot_.Automata[static_cast<size_t>(a)];
    const auto over = [this](uint64_t n) { return n > bound_; };
    for (size_t si = 0; si < automaton.States.size(); ++si) {
      const auto s = static_cast<int32_t>(si);
      const uint64_t inState = InState(a, s, e, 0);
      if (!over(inState)) continue;
      const TState &state = automaton.States[si];
      const auto deeper = [&](const TRefs &refs, int32_t nested) {
        for (const TRef &ref : refs) {
          if (ref.Kind == TRef::Action) continue;
          const int32_t passed = ref.Kind == TRef::Pass ? e : StartEvent;
          if (over(Of(nested, passed))) {
            Explain(nested, passed, work);
            return true;
          }
        }
        return false;
      };
      const std::string where =
          "for one e" + std::to_string(e) + ", automaton " + std::string(automaton.Title) + " in state " +
          std::to_string(s) +
          (kind_ == Lines ? " may write up to " + std::to_string(inState) +
                                " lines of the log in all (three for each event handled, one for each step a wall "
                                "blocks), more than the " + std::to_string(bound_) + " a bot may write for one event"
                          : " may run up to " + std::to_string(inState) + " primitives in all, more than the " +
                                std::to_string(bound_) + " a bot may run for one event");
      uint64_t total = perEvent_;
      for (const TRule &rule : state.Rules) {
        if (!rule.On.Has(e)) continue;
        if (deeper(rule.Actions, state.Nests)) return;
        total = Add(total, Refs(automaton, rule.Actions, state.Nests, e, 0));
        if (over(total)) {
          work.Line = rule.Line;
          work.TooMuch = where + " (this rule takes it past)";
          return;
        }
      }
      for (const TRule &rule : state.Rules) {
        if (!rule.On.Has(e) || rule.Next == NoState || rule.Next == s) continue;
        if (static_cast<size_t>(rule.Next) >= automaton.States.size()) continue;
        const TState &entered = automaton.States[static_cast<size_t>(rule.Next)];
        if (deeper(entered.Entry, entered.Nests)) return;
        if (over(Add(total, Refs(automaton, entered.Entry, entered.Nests, e, 0)))) {
          work.Line = entered.Line;
          work.TooMuch = where + " (the entry of state " + std::to_string(rule.Next) + ", chosen at line " +
                         std::to_string(rule.Line) + ", takes it past)";
          return;
        }
      }
    }
  }

 private:
  static constexpr uint64_t Unknown = UINT64_MAX;
  const TBotRules &bot_;
  std::vector<std::array<uint64_t, EventCount>> memo_;
  TKind kind_;
  uint64_t perEvent_, bound_;
};

}  // namespace

TBotWork BotWork(const TBotRules &bot) {
  TBotWork work;
  if (bot.Automata.empty()) return work;
  TWork count(bot);
  const std::set<int32_t> top = TopEvents(bot);
  // What the bot hands its automata of its own accord: each event of the top
  // one, and the tick to the automaton nested in each state of the top one.
  std::vector<std::pair<int32_t, int32_t>> handed;
  for (int32_t e : top) handed.emplace_back(0, e);
  for (const TState &state : bot.Automata[0].States)
    if (state.Nests >= 0) handed.emplace_back(state.Nests, TickEvent);
  for (const auto &[a, e] : handed) {
    const uint64_t n = count.Handled(a, e);
    if (a == 0) work.PerEvent = std::max(work.PerEvent, n);
    if (n > MaxHandledPerEvent && work.TooMuch.empty()) count.Explain(a, e, work);
  }
  // What those events write and do, each against its bound.
  for (const TCost::TKind kind : {TCost::Lines, TCost::Primitives}) {
    TCost cost(bot, kind);
    uint64_t &most = kind == TCost::Lines ? work.Lines : work.Primitives;
    for (const auto &[a, e] : handed) {
      const uint64_t n = cost.Of(a, e);
      most = std::max(most, n);
      if (n <= cost.Bound() || !work.TooMuch.empty()) continue;
      cost.Explain(a, e, work);
      if (work.TooMuch.empty()) {
        // Past the bound only by the entries of several states at once: the
        // automaton's first state says where.
        const TAutomatonRules &automaton = bot.Automata[static_cast<size_t>(a)];
        work.Line = automaton.States.empty() ? 0 : automaton.States[0].Line;
        work.TooMuch = "for one e" + std::to_string(e) + ", automaton " + std::string(automaton.Title) +
                       (kind == TCost::Lines ? " may write up to " + std::to_string(n) + " lines of the log, more than the " +
                                                   std::to_string(cost.Bound()) + " a bot may write for one event"
                                             : " may run up to " + std::to_string(n) + " primitives, more than the " +
                                                   std::to_string(cost.Bound()) + " a bot may run for one event");
      }
    }
  }
  uint64_t nestedTick = 0;
  for (const TState &state : bot.Automata[0].States)
    if (state.Nests >= 0) nestedTick = std::max(nestedTick, count.Handled(state.Nests, TickEvent));
  const uint64_t topTick = top.count(TickEvent) ? count.Handled(0, TickEvent) : 0;
  // The sensors raise, in one tick, e3 (in sight) or e5 (out of sight), and
  // e1 (near unseen).
  const uint64_t sensors = Add(std::max(count.Handled(0, 3), count.Handled(0, 5)), count.Handled(0, 1));
  work.PerTick = Add(Add(topTick, nestedTick), sensors);
  return work;
}
