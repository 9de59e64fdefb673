/*
 * Puts a bot's rule tables into words: short labels for events, actions and rules, legends that
 * explain them, and a report of what can never happen. The small builders stack up: RefText feeds
 * RefsText and that feeds RuleLabel, while the meaning functions serve both LegendLines and
 * RuleMeaning. CheckReport analyses the bot once and hands the result to NeverFindings, which
 * walks bot and analysis with the same indexes, so the two must belong together. No state is kept
 * between calls.
 */
#include "watch/automaton_text.h"

#include "bot/draft.h"
#include "bot/words.h"

namespace {

std::string Input(int n) {
  std::string text = "x";
  text += std::to_string(n);
  return text;
}

// An index outside the bot's automata, such as the -1 of a state that nests nothing, gives "?"
// instead of reading past the vector.
std::string Title(const TBotRules &bot, int32_t a) {
  if (a < 0 || static_cast<size_t>(a) >= bot.Automata.size()) return "?";
  return std::string(bot.Automata[static_cast<size_t>(a)].Title);
}

// "Monster's state 2 (attacks)".
std::string StateOf(const TBotRules &bot, int parent, int state) {
  // Neither index is checked: callers pass a parent and state they have just found by walking the
  // same bot.
  const TAutomatonRules &p = bot.Automata[static_cast<size_t>(parent)];
  return std::string(p.Title) + "'s state " + std::to_string(state) + " (" +
         std::string(p.States[static_cast<size_t>(state)].Caption) + ")";
}

}  // namespace

const char *const RulesNote =
    "The rules of the current state apply in order: each whose events and guard fit\n"
    "runs its actions at once, and the next state it names replaces any an earlier\n"
    "rule chose; on a change of state the entry actions run after it.\n"
    "The tick event e1024 writes no log lines.";

std::string EventsText(const TEventSet &events) {
  if (events.Every) return "every event";
  std::string text;
  // Events 0 to 31 come out in rising order whatever order the rule was written in. The tick
  // event's number lies outside this range, so it is added after the loop and stands last. An
  // empty set gives an empty text.
  for (int32_t e = 0; e < 32; ++e) {
    if (!events.Has(e)) continue;
    if (!text.empty()) text += ", ";
    text += EventName(e);
  }
  if (events.Tick) text += (text.empty() ? "" : ", ") + EventName(TickEvent);
  return text;
}

// nested is the automaton nested in the state that owns the reference, not the one the rule
// belongs to. Only Pass and Start look at it; for an Action any value will do.
std::string RefText(const TBotRules &bot, int32_t nested, const TRef &ref) {
  switch (ref.Kind) {
    case TRef::Action: {
      std::string text = "z";
      text += std::to_string(ref.Number);
      return text;
    }
    case TRef::Pass: return Title(bot, nested) + "(e)";
    case TRef::Start: return Title(bot, nested) + "(e0)";
  }
  return "";
}

std::string RefsText(const TBotRules &bot, int32_t nested, const TRefs &refs) {
  std::string text;
  for (const TRef &ref : refs) text += (text.empty() ? "" : ", ") + RefText(bot, nested, ref);
  return text;
}

// The label leaves out the next state, so a caller that needs it must show it in another way.
// Letter, events, guard and actions each bring their own separator, so a missing part leaves no
// stray punctuation.
std::string RuleLabel(const TBotRules &bot, int32_t nested, const TRule &rule) {
  std::string label;
  if (rule.Letter) label = std::string(1, rule.Letter) + ": ";
  const std::string guard = GuardText(rule.Guard);
  // "every event" is written only when there is no guard to show. With letter A, guard text x1 and
  // action z2, a rule on every event reads "A: [x1] / z2"; without the guard it reads "A: every
  // event / z2".
  if (!rule.On.Every || guard.empty()) label += EventsText(rule.On);
  if (!guard.empty()) label += (rule.On.Every ? "[" : " [") + guard + "]";
  const std::string actions = RefsText(bot, nested, rule.Actions);
  if (!actions.empty()) label += " / " + actions;
  return label;
}

// Unlike RuleLabel this passes on the next state as well, and it needs no bot because no nested
// automaton is named by its title.
std::string RuleText(const TRule &rule) {
  return RuleLine({rule.Letter, rule.On, rule.Guard, rule.Actions, rule.Next});
}

std::string PrimitivesText(const TActionDef &action) {
  std::string text;
  for (TPrimitive p : action) text += (text.empty() ? "" : ", ") + std::string(WordOf(p).Word);
  return text;
}

std::string EventMeaning(const TBotRules &bot, int a, int32_t e) {
  // Where the automaton is nested, if it is.
  int parent = -1, parentState = -1;
  // The scan does not stop at a match, so if several states nested the automaton, the last one
  // would be named. With no match both stay -1 and the wording below falls back to that of the top
  // or of an unplaced automaton.
  for (size_t p = 0; p < bot.Automata.size(); ++p)
    for (size_t s = 0; s < bot.Automata[p].States.size(); ++s)
      if (bot.Automata[p].States[s].Nests == a) {
        parent = static_cast<int>(p);
        parentState = static_cast<int>(s);
      }
  const TEventWord *w = EventWordOf(e);
  if (!w) return "an event";
  switch (w->Kind) {
    case TEventWord::Start:
      if (parent >= 0) return "start: on entering " + StateOf(bot, parent, parentState);
      return a == 0 ? "start: once, when the game starts" : "start";
    case TEventWord::Tick:
      if (parent == 0) return "tick: every tick while in " + StateOf(bot, parent, parentState);
      return a == 0 ? "tick: every tick, before the automaton nested in its state gets it" : "tick: every tick";
    case TEventWord::Raised:
    case TEventWord::Named:
    case TEventWord::Unraised: break;
  }
  // Only the start and tick events read differently depending on where the automaton sits; the
  // other kinds take their meaning from the word table as it is.
  return std::string(w->Meaning);
}

std::string InputMeaning(const TAutomatonRules &automaton, int input) {
  const TSourceWord &w = WordOf(automaton.Inputs[static_cast<size_t>(input)]);
  // The table's fixed meaning cannot hold the number of ticks, so this input is worded here: 1
  // gives "at least 1 tick", 5 gives "at least 5 ticks".
  if (w.Source == TSource::After) {
    const int32_t n = automaton.After[static_cast<size_t>(input)];
    return SourceText(automaton, input) + ": the automaton has been in its state for at least " + std::to_string(n) +
           (n == 1 ? " tick" : " ticks");
  }
  return std::string(w.Word) + ": " + std::string(w.Meaning);
}

std::string ActionMeaning(const TAutomatonRules &automaton, int action) {
  const TActionDef &def = automaton.Actions[static_cast<size_t>(action)];
  std::string meaning;
  // The order of the primitives is kept, and "then" tells the reader that they run one after the
  // other: two of them read "first, second: meaning of first, then meaning of second".
  for (TPrimitive p : def) meaning += (meaning.empty() ? "" : ", then ") + std::string(WordOf(p).Meaning);
  return PrimitivesText(def) + ": " + meaning;
}

std::vector<std::string> LegendLines(const TBotRules &bot, const TBotAnalysis &analysis, int a) {
  std::vector<std::string> lines;
  const TAutomatonRules &automaton = bot.Automata[static_cast<size_t>(a)];
  // An analysis with fewer automata than the bot costs only the event lines; the rest of the
  // legend comes from the bot's own tables.
  if (static_cast<size_t>(a) < analysis.Automata.size())
    for (int32_t e : analysis.Automata[static_cast<size_t>(a)].Events)
      lines.push_back(EventName(e) + ": " + EventMeaning(bot, a, e));
  // Inputs and actions are numbered from 1, as in x1 and z1, and the arrays are indexed by that
  // number directly, so the loops include the maximum and skip slot 0.
  for (int n = 1; n <= MaxInputs; ++n)
    if (automaton.Inputs[static_cast<size_t>(n)] != TSource::Unbound)
      lines.push_back(Input(n) + " = " + InputMeaning(automaton, n));
  for (int n = 1; n <= MaxActions; ++n)
    if (automaton.Actions[static_cast<size_t>(n)].Count > 0)
      lines.push_back(RefText(bot, -1, z(n)) + " = " + ActionMeaning(automaton, n));
  // Both forms are explained for each nesting state, whether or not its rules use them.
  for (const TState &state : automaton.States)
    if (state.Nests >= 0) {
      const std::string nested = Title(bot, state.Nests);
      lines.push_back(nested + "(e): the " + nested + " automaton handles the event");
      lines.push_back(nested + "(e0): the " + nested + " automaton starts with e0");
    }
  return lines;
}

// a, state and rule must be valid indexes into the bot; they are not checked.
std::vector<std::string> RuleMeaning(const TBotRules &bot, const TBotAnalysis &analysis, int a, int32_t state,
                                     size_t rule) {
  std::vector<std::string> lines;
  const TAutomatonRules &automaton = bot.Automata[static_cast<size_t>(a)];
  const TState &s = automaton.States[static_cast<size_t>(state)];
  const TRule &r = s.Rules[rule];
  if (r.On.Every) lines.push_back("every event");
  // Walking the word table gives the lines in the table's order and leaves out events that have no
  // word.
  if (!r.On.Every)
    for (const TEventWord &w : EventWords)
      if (r.On.Has(w.Event)) lines.push_back(EventName(w.Event) + ": " + EventMeaning(bot, a, w.Event));
  // A single term can be explained with its sign, as in "not x2: ...". With several terms the same
  // input may be wanted in one and negated in another, so the inputs are then explained without a
  // sign, once each, below the whole guard.
  if (r.Guard.Count == 1) {
    for (int n = 1; n <= MaxInputs; ++n)
      if (r.Guard.Terms[0].Tests(n))
        lines.push_back(std::string(r.Guard.Terms[0].Wants(n) ? "" : "not ") + Input(n) + ": " +
                        InputMeaning(automaton, n));
  } else if (r.Guard.Count > 1) {
    lines.push_back("[" + GuardText(r.Guard) + "]: holds when one of the terms joined by 'or' holds");
    for (int n = 1; n <= MaxInputs; ++n)
      if (r.Guard.Tests(n)) lines.push_back(Input(n) + ": " + InputMeaning(automaton, n));
  }
  for (const TRef &ref : r.Actions) {
    if (ref.Kind == TRef::Action)
      lines.push_back(RefText(bot, s.Nests, ref) + ": " + ActionMeaning(automaton, ref.Number));
    else
      lines.push_back(RefText(bot, s.Nests, ref) + ": the " + Title(bot, s.Nests) + " automaton " +
                      (ref.Kind == TRef::Pass ? "handles the event" : "starts with e0"));
  }
  if (static_cast<size_t>(a) < analysis.Automata.size()) {
    const TRuleAnalysis &ra = analysis.Automata[static_cast<size_t>(a)].States[static_cast<size_t>(state)].Rules[rule];
    if (!ra.CanApply) lines.push_back("never applies: " + ra.WhyNot);
    if (!ra.ChoiceReplaced.empty()) lines.push_back("never changes the state: " + ra.ChoiceReplaced);
    for (const std::string &term : ra.DeadTerms) lines.push_back("a term of its guard: " + term);
  }
  return lines;
}

namespace {

// "1 event", "5 events".
std::string Handled(uint64_t n) { return std::to_string(n) + (n == 1 ? " event" : " events"); }

std::string At(int line) { return line > 0 ? "line " + std::to_string(line) + ": " : ""; }
std::string AtParen(int line) { return line > 0 ? " (line " + std::to_string(line) + ")" : ""; }

}  // namespace

// The findings come automaton by automaton: first that it is nested nowhere, then the states never
// entered, then the rules of the remaining states. The analysis must have an entry for every
// automaton, state and rule of the bot, as it is indexed without a check.
std::vector<TNeverFinding> NeverFindings(const TBotRules &bot, const TBotAnalysis &analysis) {
  std::vector<TNeverFinding> findings;
  for (size_t a = 0; a < bot.Automata.size(); ++a) {
    const TAutomatonRules &automaton = bot.Automata[a];
    const TAutomatonAnalysis &result = analysis.Automata[a];
    if (!result.Nested) findings.push_back({a, automaton.Line, "it is nested nowhere: it never runs"});
    for (size_t s = 0; s < automaton.States.size(); ++s) {
      const TState &state = automaton.States[s];
      if (result.States[s].Reachable) continue;
      // Why: the rules that lead to it, and why none of them takes the automaton there.
      std::string why;
      for (size_t t = 0; t < automaton.States.size(); ++t)
        for (size_t i = 0; i < automaton.States[t].Rules.size(); ++i) {
          const TRule &rule = automaton.States[t].Rules[i];
          // A rule that stays in its own state cannot be a way into it, so it is not listed as a
          // reason.
          if (rule.Next != static_cast<int32_t>(s) || t == s) continue;
          const TRuleAnalysis &r = result.States[t].Rules[i];
          const std::string which = rule.Line > 0 ? "line " + std::to_string(rule.Line) : "a rule of state " + std::to_string(t);
          why += (why.empty() ? "" : "; ") + which + ": " +
                 (!r.CanApply ? r.WhyNot : !r.ChoiceReplaced.empty() ? r.ChoiceReplaced : "its state is never entered");
        }
      findings.push_back({a, state.Line,
                          "state " + std::to_string(s) + " \"" + std::string(state.Caption) + "\"" + AtParen(state.Line) +
                              " can never be entered: " +
                              (why.empty() ? "no rule leads to it" : "the rules that lead to it never do (" + why + ")")});
    }
    for (size_t s = 0; s < automaton.States.size(); ++s) {
      if (!result.States[s].Reachable) continue;  // said above
      const TState &state = automaton.States[s];
      for (size_t i = 0; i < state.Rules.size(); ++i) {
        const TRuleAnalysis &r = result.States[s].Rules[i];
        const int line = state.Rules[i].Line;
        const std::string label = At(line) + "state " + std::to_string(s) + ", " + RuleText(state.Rules[i]);
        if (!r.CanApply) {
          findings.push_back({a, line, label + " never applies: " + r.WhyNot});
          // For a rule that never applies, a replaced choice or a dead term adds nothing, so it
          // yields one finding. A rule that can apply may yield several: one for its choice and
          // one for each dead term.
          continue;
        }
        if (!r.ChoiceReplaced.empty()) findings.push_back({a, line, label + " never changes the state: " + r.ChoiceReplaced});
        for (const std::string &term : r.DeadTerms) findings.push_back({a, line, label + ": the term " + term});
      }
    }
  }
  return findings;
}

std::string CheckReport(const TBotRules &bot) {
  const TBotAnalysis analysis = AnalyzeBot(bot);
  const std::vector<TNeverFinding> found = NeverFindings(bot, analysis);
  std::string out;
  // This counts findings, not rules: a rule with a replaced choice and two dead terms adds 3 to
  // the total in the first line.
  const size_t findings = found.size();
  std::string body;
  for (size_t a = 0; a < bot.Automata.size(); ++a) {
    const TAutomatonRules &automaton = bot.Automata[a];
    const TAutomatonAnalysis &result = analysis.Automata[a];
    // Piece by piece: g++ 12 warns wrongly (-Wrestrict) on "\n" + ... at -O3.
    body += '\n';
    body += automaton.Title;
    body += " \"";
    body += automaton.Name;
    body += '"';
    // An automaton that is neither the first nor nested gets no place here; its finding below says
    // that it never runs.
    if (a == 0)
      body += ", the top automaton";
    else if (result.Parent >= 0)
      body += ", nested in " + std::string(bot.Automata[static_cast<size_t>(result.Parent)].Title) + " state " +
              std::to_string(result.ParentState);
    body += AtParen(automaton.Line) + "\n";
    std::string events;
    for (int32_t e : result.Events) events += (events.empty() ? "" : ", ") + EventName(e);
    body += "  events that reach it: " + (events.empty() ? std::string("none") : events) + "\n";
    for (const TNeverFinding &f : found)
      if (f.Automaton == a) {
        body += "  ";
        body += f.Words;
        body += '\n';
      }
  }
  const std::string name = bot.Origin.Kind == TBotOrigin::Builtin ? "the built-in bot" : std::string(bot.Origin.Path);
  const TBotWork work = BotWork(bot);
  // "no errors" is fixed text and nothing here tests for it, so the bot must have been read
  // successfully before it is passed in.
  out = name + ": no errors; " + std::to_string(bot.Automata.size()) +
        (bot.Automata.size() == 1 ? " automaton" : " automata") + ", " +
        (findings == 0   ? "nothing that can never happen"
         : findings == 1 ? "1 thing that can never happen"
                         : std::to_string(findings) + " things that can never happen") +
        ".\n" + "work: for one event its automata handle at most " + Handled(work.PerEvent) +
        " in all, for a tick of its own at most " + std::to_string(work.PerTick) + " (a bot may handle at most " +
        std::to_string(MaxHandledPerEvent) + " for one event)\n" + body;
  return out;
}
