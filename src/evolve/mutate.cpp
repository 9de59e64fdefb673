#include "evolve/mutate.h"

#include <array>
#include <bit>
#include <optional>

#include "bot/botfile.h"
#include "bot/words.h"

namespace {

// A uniform index in 0..n-1 (n >= 1).
size_t Pick(TRandom &random, size_t n) { return static_cast<size_t>(random.Random(static_cast<int32_t>(n))); }
bool Chance(TRandom &random, int in) { return random.Random(in) == 0; }

// The sources that sense something, in the order of their table (true and
// false are no news to a bot).
// The sources that sense something, in the order of their table (true and
// false are no news to a bot).
constexpr size_t SensorCount = [] {
  size_t n = 0;
  for (const TSourceWord &w : SourceWords) n += w.Constant < 0 ? 1 : 0;
  return n;
}();
constexpr std::array<TSource, SensorCount> Sensors = [] {
  std::array<TSource, SensorCount> sensors{};
  size_t n = 0;
  for (const TSourceWord &w : SourceWords)
    if (w.Constant < 0) sensors[n++] = w.Source;
  return sensors;
}();
// The N of an After N that a mutation binds: a tick, two, four ... 64.
constexpr int32_t AfterLadder[] = {1, 2, 4, 8, 16, 32, 64};

TPrimitive AnyPrimitive(TRandom &random) { return PrimitiveWords[Pick(random, std::size(PrimitiveWords))].Primitive; }
// Any event a rule may name, in the order of their table; the tick twice as
// often as one of the others (one more choice after the table's).
int32_t AnyEvent(TRandom &random) {
  const size_t i = Pick(random, EventCount + 1);
  return i < EventCount ? EventWords[i].Event : TickEvent;
}

// ---- where a change goes ----------------------------------------------------------

struct TPlace {
  size_t A = 0, S = 0, R = 0;
};

// Every rule of the draft (that keep(rule) takes).
template <typename Keep>
std::vector<TPlace> Rules(const TBotDraft &d, Keep &&keep) {
  std::vector<TPlace> places;
  for (size_t a = 0; a < d.Automata.size(); ++a)
    for (size_t s = 0; s < d.Automata[a].States.size(); ++s)
      for (size_t r = 0; r < d.Automata[a].States[s].Rules.size(); ++r)
        if (keep(d.Automata[a].States[s].Rules[r])) places.push_back({a, s, r});
  return places;
}
std::vector<TPlace> Rules(const TBotDraft &d) {
  return Rules(d, [](const TDraftRule &) { return true; });
}

TDraftRule &RuleAt(TBotDraft &d, const TPlace &p) { return d.Automata[p.A].States[p.S].Rules[p.R]; }

// ---- the parts of a rule ------------------------------------------------------------

// An input for a guard of the automaton: one it binds already, or one bound
// to a sensor for it (a free xN bound so); 0 when every input is bound and
// none was chosen.
int InputFor(TDraftAutomaton &a, TRandom &random) {
  std::vector<int> bound;
  for (int n = 1; n <= MaxInputs; ++n)
    if (a.Inputs[static_cast<size_t>(n)] != TSource::Unbound) bound.push_back(n);
  if (!bound.empty() && Chance(random, 2)) return bound[Pick(random, bound.size())];
  const TSource source = Sensors[Pick(random, std::size(Sensors))];
  const int32_t after = source == TSource::After ? AfterLadder[Pick(random, std::size(AfterLadder))] : 0;
  for (int n : bound)
    if (a.Inputs[static_cast<size_t>(n)] == source && a.After[static_cast<size_t>(n)] == after) return n;
  for (int n = 1; n <= MaxInputs; ++n)
    if (a.Inputs[static_cast<size_t>(n)] == TSource::Unbound) {
      a.Inputs[static_cast<size_t>(n)] = source;
      a.After[static_cast<size_t>(n)] = after;
      return n;
    }
  return bound.empty() ? 0 : bound[Pick(random, bound.size())];
}

uint8_t Bit(int input) { return static_cast<uint8_t>(1u << (input - 1)); }

// A term of one input, either value.
TTerm OneInput(int input, bool value) { return {Bit(input), value ? Bit(input) : uint8_t{0}}; }

// The inputs a term tests.
std::vector<int> InputsOf(const TTerm &t) {
  std::vector<int> inputs;
  for (int n = 1; n <= MaxInputs; ++n)
    if (t.Tests(n)) inputs.push_back(n);
  return inputs;
}

void DropTerm(TGuard &g, size_t i) {
  for (size_t k = i; k + 1 < g.Count; ++k) g.Terms[k] = g.Terms[k + 1];
  g.Terms[--g.Count] = {};
}

// A guard of one input, for a rule of the automaton.
std::optional<TGuard> AnyGuard(TDraftAutomaton &a, TRandom &random) {
  const int n = InputFor(a, random);
  if (n == 0) return std::nullopt;
  TGuard g;
  g.Terms[0] = OneInput(n, Chance(random, 2));
  g.Count = 1;
  return g;
}

// An action of the automaton with primitives of its own, defined at a free
// zN; 0 when every zN is taken.
int NewAction(TDraftAutomaton &a, TRandom &random) {
  for (int n = 1; n <= MaxActions; ++n) {
    TActionDef &action = a.Actions[static_cast<size_t>(n)];
    if (action.Count != 0) continue;
    const size_t count = 1 + Pick(random, 2);
    for (size_t k = 0; k < count; ++k) action.Items[action.Count++] = AnyPrimitive(random);
    return n;
  }
  return 0;
}

// A reference for a rule or the entry of state s of the automaton: an action
// it defines (or a new one), or pass or start where the state nests.
std::optional<TRef> AnyRef(TDraftAutomaton &a, size_t s, TRandom &random) {
  if (a.States[s].Nests >= 0 && Chance(random, 4)) return Chance(random, 2) ? Pass : Start;
  std::vector<int> defined;
  for (int n = 1; n <= MaxActions; ++n)
    if (a.Actions[static_cast<size_t>(n)].Count != 0) defined.push_back(n);
  if (defined.empty() || Chance(random, 5))
    if (const int n = NewAction(a, random)) return z(n);
  if (defined.empty()) return std::nullopt;
  return z(defined[Pick(random, defined.size())]);
}

size_t EventCount(const TEventSet &e) { return static_cast<size_t>(std::popcount(e.Bits)) + (e.Tick ? 1 : 0); }

void AddEvent(TEventSet &set, int32_t e) {
  if (e == TickEvent)
    set.Tick = true;
  else
    set.Bits |= 1u << e;
}

// A rule of random events, maybe a guard, actions and a next state, for state
// s of the automaton.
TDraftRule AnyRule(TDraftAutomaton &a, size_t s, TRandom &random) {
  TDraftRule rule;
  if (Chance(random, 8)) {
    rule.On = EveryEvent;
  } else {
    AddEvent(rule.On, AnyEvent(random));
    if (Chance(random, 3)) AddEvent(rule.On, AnyEvent(random));
  }
  if (Chance(random, 2))
    if (const auto g = AnyGuard(a, random)) rule.Guard = *g;
  const size_t refs = Pick(random, 3);
  for (size_t k = 0; k < refs; ++k)
    if (const auto ref = AnyRef(a, s, random)) rule.Actions.Items[rule.Actions.Count++] = *ref;
  if (rule.Actions.empty() || Chance(random, 2)) rule.Next = static_cast<int32_t>(Pick(random, a.States.size()));
  return rule;
}

// ---- the kinds of mutation -------------------------------------------------------

bool ChangeGuardInput(TBotDraft &d, TRandom &random) {
  const auto places = Rules(d, [](const TDraftRule &r) { return !r.Guard.empty(); });
  if (places.empty()) return false;
  const TPlace p = places[Pick(random, places.size())];
  TDraftAutomaton &a = d.Automata[p.A];
  TGuard &g = RuleAt(d, p).Guard;
  const size_t t = Pick(random, g.Count);
  TTerm &term = g.Terms[t];
  const std::vector<int> inputs = InputsOf(term);
  const int n = inputs[Pick(random, inputs.size())];
  switch (random.Random(5)) {
    case 0:  // not flipped
      term.Want ^= Bit(n);
      return true;
    case 1: {  // another input tested in its place
      const int m = InputFor(a, random);
      if (m == 0 || term.Tests(m)) return false;
      const bool value = term.Wants(n);
      term.Mask = static_cast<uint8_t>((term.Mask & ~Bit(n)) | Bit(m));
      term.Want = static_cast<uint8_t>((term.Want & ~Bit(n)) | (value ? Bit(m) : 0));
      return true;
    }
    case 2: {  // an input added to the term
      const int m = InputFor(a, random);
      if (m == 0 || term.Tests(m)) return false;
      term.Mask |= Bit(m);
      if (Chance(random, 2)) term.Want |= Bit(m);
      return true;
    }
    case 3:  // an input dropped: a term without one goes, a guard without terms too
      term.Mask = static_cast<uint8_t>(term.Mask & ~Bit(n));
      term.Want = static_cast<uint8_t>(term.Want & ~Bit(n));
      if (term.Mask == 0) DropTerm(g, t);
      return true;
    default: {  // a term of one input added with `or`
      if (g.Count >= MaxTerms) return false;
      const int m = InputFor(a, random);
      if (m == 0) return false;
      g.Terms[g.Count++] = OneInput(m, Chance(random, 2));
      return true;
    }
  }
}

bool AddOrDropGuard(TBotDraft &d, TRandom &random) {
  const auto places = Rules(d);
  if (places.empty()) return false;
  const TPlace p = places[Pick(random, places.size())];
  TDraftRule &rule = RuleAt(d, p);
  if (!rule.Guard.empty()) {
    rule.Guard = {};
    return true;
  }
  const auto g = AnyGuard(d.Automata[p.A], random);
  if (!g) return false;
  rule.Guard = *g;
  return true;
}

bool ChangeEvents(TBotDraft &d, TRandom &random) {
  const auto places = Rules(d);
  if (places.empty()) return false;
  TEventSet &on = RuleAt(d, places[Pick(random, places.size())]).On;
  if (on.Every) {  // `any` becomes one event
    on = {};
    AddEvent(on, AnyEvent(random));
    return true;
  }
  if (Chance(random, 12)) {
    on = EveryEvent;
    return true;
  }
  const int32_t e = AnyEvent(random);
  if (!on.Has(e)) {
    AddEvent(on, e);
    return true;
  }
  if (EventCount(on) < 2) return false;  // a rule names at least one event
  if (e == TickEvent)
    on.Tick = false;
  else
    on.Bits &= ~(1u << e);
  return true;
}

bool ChangeActions(TBotDraft &d, TRandom &random) {
  const auto places = Rules(d);
  if (places.empty()) return false;
  const TPlace p = places[Pick(random, places.size())];
  TDraftAutomaton &a = d.Automata[p.A];
  // Mostly the rule's actions; sometimes its state's entry.
  TRefs &refs = Chance(random, 5) ? a.States[p.S].Entry : RuleAt(d, p).Actions;
  const int op = refs.empty() ? 0 : random.Random(3);
  if (op == 0) {  // one added
    if (refs.Count >= MaxRefs) return false;
    const auto ref = AnyRef(a, p.S, random);
    if (!ref) return false;
    const size_t at = Pick(random, refs.Count + 1u);
    for (size_t k = refs.Count; k > at; --k) refs.Items[k] = refs.Items[k - 1];
    refs.Items[at] = *ref;
    ++refs.Count;
    return true;
  }
  const size_t at = Pick(random, refs.Count);
  if (op == 1) {  // one dropped
    for (size_t k = at; k + 1 < refs.Count; ++k) refs.Items[k] = refs.Items[k + 1];
    refs.Items[--refs.Count] = {};
    return true;
  }
  const auto ref = AnyRef(a, p.S, random);  // one replaced
  if (!ref || *ref == refs.Items[at]) return false;
  refs.Items[at] = *ref;
  return true;
}

bool ChangeNext(TBotDraft &d, TRandom &random) {
  const auto places = Rules(d);
  if (places.empty()) return false;
  const TPlace p = places[Pick(random, places.size())];
  TDraftRule &rule = RuleAt(d, p);
  const size_t states = d.Automata[p.A].States.size();
  // None, or one of the states: another than the rule names.
  const int32_t next = static_cast<int32_t>(Pick(random, states + 1)) - 1;
  if (next == rule.Next) return false;
  rule.Next = next;
  return true;
}

bool AddRule(TBotDraft &d, TRandom &random) {
  const size_t a = Pick(random, d.Automata.size());
  TDraftAutomaton &automaton = d.Automata[a];
  const size_t s = Pick(random, automaton.States.size());
  auto &rules = automaton.States[s].Rules;
  if (rules.size() >= static_cast<size_t>(MaxRules)) return false;
  const TDraftRule rule = AnyRule(automaton, s, random);
  rules.insert(rules.begin() + static_cast<std::ptrdiff_t>(Pick(random, rules.size() + 1)), rule);
  return true;
}

bool RemoveRule(TBotDraft &d, TRandom &random) {
  const auto places = Rules(d);
  if (places.empty()) return false;
  const TPlace p = places[Pick(random, places.size())];
  auto &rules = d.Automata[p.A].States[p.S].Rules;
  rules.erase(rules.begin() + static_cast<std::ptrdiff_t>(p.R));
  return true;
}

bool AddState(TBotDraft &d, TRandom &random) {
  const size_t a = Pick(random, d.Automata.size());
  TDraftAutomaton &automaton = d.Automata[a];
  const size_t added = automaton.States.size();
  if (added >= static_cast<size_t>(MaxStates)) return false;
  // A rule of another state leads to it: a new one, or one whose next state
  // changes.
  const size_t from = Pick(random, added);
  TDraftState state;
  state.Caption = std::string(AddedCaption);
  automaton.States.push_back(state);
  if (Chance(random, 2))
    if (const auto ref = AnyRef(automaton, added, random)) automaton.States[added].Entry = TRefs{*ref};
  // Its own rule, that leads on to any state.
  TDraftRule own = AnyRule(automaton, added, random);
  automaton.States[added].Rules.push_back(own);
  auto &rules = automaton.States[from].Rules;
  if (!rules.empty() && Chance(random, 2)) {
    rules[Pick(random, rules.size())].Next = static_cast<int32_t>(added);
  } else {
    if (rules.size() >= static_cast<size_t>(MaxRules)) return false;
    TDraftRule in = AnyRule(automaton, from, random);
    in.Next = static_cast<int32_t>(added);
    rules.insert(rules.begin() + static_cast<std::ptrdiff_t>(Pick(random, rules.size() + 1)), in);
  }
  return true;
}

bool ChangePrimitives(TBotDraft &d, TRandom &random) {
  const size_t a = Pick(random, d.Automata.size());
  TDraftAutomaton &automaton = d.Automata[a];
  std::vector<int> defined;
  for (int n = 1; n <= MaxActions; ++n)
    if (automaton.Actions[static_cast<size_t>(n)].Count != 0) defined.push_back(n);
  if (defined.empty() || Chance(random, 6)) {
    // A new action, run by one of the automaton's rules.
    std::vector<TPlace> places;
    for (const TPlace &p : Rules(d))
      if (p.A == a && RuleAt(d, p).Actions.Count < MaxRefs) places.push_back(p);
    if (!places.empty()) {
      const int n = NewAction(automaton, random);
      if (n != 0) {
        TRefs &refs = RuleAt(d, places[Pick(random, places.size())]).Actions;
        refs.Items[refs.Count++] = z(n);
        return true;
      }
    }
    if (defined.empty()) return false;
  }
  TActionDef &action = automaton.Actions[static_cast<size_t>(defined[Pick(random, defined.size())])];
  switch (random.Random(3)) {
    case 0: {  // one added
      if (action.Count >= MaxPrimitives) return false;
      const size_t at = Pick(random, action.Count + 1u);
      for (size_t k = action.Count; k > at; --k) action.Items[k] = action.Items[k - 1];
      action.Items[at] = AnyPrimitive(random);
      ++action.Count;
      return true;
    }
    case 1: {  // one dropped: an action keeps one at least
      if (action.Count < 2) return false;
      const size_t at = Pick(random, action.Count);
      for (size_t k = at; k + 1 < action.Count; ++k) action.Items[k] = action.Items[k + 1];
      action.Items[--action.Count] = {};
      return true;
    }
    default: {  // one replaced
      const size_t at = Pick(random, action.Count);
      const TPrimitive p = AnyPrimitive(random);
      if (p == action.Items[at]) return false;
      action.Items[at] = p;
      return true;
    }
  }
}

// How often each kind is drawn, in parts of the sum.
struct TWeight {
  TMutation Kind;
  int Parts;
};
constexpr TWeight Mix[] = {
    {TMutation::GuardInput, 12}, {TMutation::Guard, 8},       {TMutation::Events, 14},
    {TMutation::Actions, 14},    {TMutation::Next, 10},       {TMutation::RuleAdded, 14},
    {TMutation::RuleRemoved, 8}, {TMutation::StateAdded, 4},  {TMutation::Primitives, 12},
};

}  // namespace

std::string_view MutationName(TMutation m) {
  switch (m) {
    case TMutation::GuardInput: return "guard input";
    case TMutation::Guard: return "guard";
    case TMutation::Events: return "events";
    case TMutation::Actions: return "actions";
    case TMutation::Next: return "next state";
    case TMutation::RuleAdded: return "rule added";
    case TMutation::RuleRemoved: return "rule removed";
    case TMutation::StateAdded: return "state added";
    case TMutation::Primitives: return "primitives";
  }
  return "?";
}

bool Mutate(TBotDraft &draft, TMutation kind, TRandom &random) {
  if (draft.Automata.empty()) return false;
  TBotDraft changed = draft;
  bool made = false;
  switch (kind) {
    case TMutation::GuardInput: made = ChangeGuardInput(changed, random); break;
    case TMutation::Guard: made = AddOrDropGuard(changed, random); break;
    case TMutation::Events: made = ChangeEvents(changed, random); break;
    case TMutation::Actions: made = ChangeActions(changed, random); break;
    case TMutation::Next: made = ChangeNext(changed, random); break;
    case TMutation::RuleAdded: made = AddRule(changed, random); break;
    case TMutation::RuleRemoved: made = RemoveRule(changed, random); break;
    case TMutation::StateAdded: made = AddState(changed, random); break;
    case TMutation::Primitives: made = ChangePrimitives(changed, random); break;
  }
  if (!made || changed == draft) return false;
  draft = std::move(changed);
  return true;
}

TMutation DrawMutation(TRandom &random) {
  int sum = 0;
  for (const TWeight &w : Mix) sum += w.Parts;
  int draw = random.Random(sum);
  for (const TWeight &w : Mix) {
    if (draw < w.Parts) return w.Kind;
    draw -= w.Parts;
  }
  return Mix[0].Kind;
}

std::string PlainText(const TBotRules &bot) { return BotTextOf(DraftOf(bot)); }

TChild ChildOf(const TBotRules &parent, TRandom &random, const std::function<bool(const std::string &)> &taken) {
  const TBotDraft base = DraftOf(parent);
  const std::string parentText = BotTextOf(base);
  for (int tries = 0; tries < MaxChildTries; ++tries) {
    TBotDraft draft = base;
    TChild child;
    const int count = 1 + random.Random(3);
    for (int k = 0; k < count; ++k)
      for (int attempt = 0; attempt < 20; ++attempt) {
        const TMutation kind = DrawMutation(random);
        if (Mutate(draft, kind, random)) {
          child.Made.push_back(kind);
          break;
        }
      }
    if (child.Made.empty()) continue;
    child.Text = BotTextOf(draft);
    if (child.Text == parentText || (taken && taken(child.Text))) continue;
    try {
      child.Bot = ParseBot(child.Text, "child");
    } catch (const EBotError &) {
      continue;
    }
    return child;
  }
  return {ParseBot(parentText, "child"), parentText, {}};
}
