// What the analysis of a bot's tables finds can never happen: in the
// built-in bot, and in a small bot made by hand to hold one of each finding.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "bot/analysis.h"
#include "bot/automaton.h"
#include "bot/botfile.h"
#include "bot/builtin.h"

namespace {

using TPlace = std::tuple<int, int, int>;  // automaton, state, rule

// Every rule that cannot apply, in order.
std::vector<TPlace> RulesThatCannotApply(const TBotAnalysis &analysis) {
  std::vector<TPlace> out;
  for (size_t a = 0; a < analysis.Automata.size(); ++a)
    for (size_t s = 0; s < analysis.Automata[a].States.size(); ++s)
      for (size_t r = 0; r < analysis.Automata[a].States[s].Rules.size(); ++r)
        if (!analysis.Automata[a].States[s].Rules[r].CanApply)
          out.emplace_back(static_cast<int>(a), static_cast<int>(s), static_cast<int>(r));
  return out;
}

TEST(AnalyzeBuiltinBot, EventsThatReachEachAutomaton) {
  const TBotAnalysis analysis = AnalyzeBot(BuiltinBot);
  ASSERT_EQ(analysis.Automata.size(), 2u);
  EXPECT_EQ(analysis.Automata[0].Events, (std::vector<int32_t>{1, 2, 3, 5, 6, 7}));
  // The Monster passes on all of its own, starts it with e0 and hands it the tick.
  EXPECT_EQ(analysis.Automata[1].Events, (std::vector<int32_t>{0, 1, 2, 3, 5, 6, 7, TickEvent}));
  EXPECT_TRUE(analysis.Automata[1].Nested);
  EXPECT_EQ(analysis.Automata[1].Parent, 0);
  EXPECT_EQ(analysis.Automata[1].ParentState, 2);
}

TEST(AnalyzeBuiltinBot, AttackState1AndMonsterRuleOnE4NeverHappen) {
  const TBotAnalysis analysis = AnalyzeBot(BuiltinBot);
  ASSERT_EQ(analysis.Automata.size(), 2u);
  // Only the Attack automaton's state 1 can never be entered: x2 is always
  // false, so neither rule that names it applies.
  for (size_t a = 0; a < 2; ++a)
    for (size_t s = 0; s < analysis.Automata[a].States.size(); ++s)
      EXPECT_EQ(analysis.Automata[a].States[s].Reachable, !(a == 1 && s == 1)) << "automaton " << a << ", state " << s;

  // Monster state 1, "on e4 -> 0": e4 is never raised.
  const TRuleAnalysis &onE4 = analysis.Automata[0].States[1].Rules[2];
  EXPECT_FALSE(onE4.CanApply);
  EXPECT_EQ(onE4.WhyNot, "none of its events reaches this automaton (it gets e1, e2, e3, e5, e6, e7)");
  // Its rule d ("on e5, e6, e7 -> 0") would apply, were the state entered.
  EXPECT_EQ(analysis.Automata[1].States[1].Rules[3].WhyNot, "its state can never be entered");
  EXPECT_EQ(analysis.Automata[1].States[0].Rules[0].WhyNot, "its guard never holds: x2 is always false");

  // Besides: the Attack rules that want x2, and every rule of state 1.
  EXPECT_EQ(RulesThatCannotApply(analysis), (std::vector<TPlace>{{0, 1, 2},
                                                                 {1, 0, 0},
                                                                 {1, 1, 0},
                                                                 {1, 1, 1},
                                                                 {1, 1, 2},
                                                                 {1, 1, 3},
                                                                 {1, 2, 1}}));
  for (const auto &automaton : analysis.Automata)
    for (const auto &state : automaton.States)
      for (const auto &rule : state.Rules) EXPECT_EQ(rule.ChoiceReplaced, "");
}

// A bot made by hand. Its top automaton binds x1 to true; in state 0, rule 0
// names state 1 on e1, but rule 1, which always applies on e1, names state 2
// after it; rule 2 wants x1 false. Its second automaton is nested nowhere.
constexpr TRule Top0[] = {
    {.On = Events({1}), .Next = 1, .Line = 11},
    {.On = Events({1, 2}), .Guard = X(1), .Next = 2, .Line = 12},
    {.On = Events({3}), .Guard = X(1, false), .Next = 1, .Line = 13},
};
constexpr TRule Top1[] = {{.On = Events({5}), .Next = 0, .Line = 15}};
constexpr TRule Top2[] = {{.On = Events({6}), .Next = 0, .Line = 17}};
constexpr TState TopStates[] = {{.Rules = Top0}, {.Rules = Top1}, {.Rules = Top2}};
constexpr TRule Loose0[] = {{.On = EveryEvent, .Actions = {z(1)}, .Line = 22}};
constexpr TState LooseStates[] = {{.Rules = Loose0}};
constexpr TAutomatonRules HandMade[] = {
    {.Title = "Top", .Name = "Верх", .States = TopStates, .Inputs = {TSource::Unbound, TSource::True}},
    {.Title = "Loose",
     .Name = "Лишний",
     .States = LooseStates,
     .Actions = {TActionDef{}, {TPrimitive::LookAround}}},
};
constexpr TBotRules HandMadeBot{HandMade, "", {TBotOrigin::File, "hand.bot"}};

TEST(AnalyzeHandMadeBot, ReportsTheLooseAutomatonTheConstantInputAndTheReplacedChoice) {
  const TBotAnalysis analysis = AnalyzeBot(HandMadeBot);
  ASSERT_EQ(analysis.Automata.size(), 2u);

  // The automaton nested nowhere gets no event: its rule never applies.
  EXPECT_TRUE(analysis.Automata[0].Nested);
  EXPECT_FALSE(analysis.Automata[1].Nested);
  EXPECT_TRUE(analysis.Automata[1].Events.empty());
  EXPECT_FALSE(analysis.Automata[1].States[0].Rules[0].CanApply);
  EXPECT_EQ(analysis.Automata[1].States[0].Rules[0].WhyNot, "none of its events reaches this automaton (it gets none)");

  // x1 is bound to true: a rule that wants it false never applies.
  EXPECT_EQ(ConstantInput(HandMade[0], 1), 1);
  EXPECT_EQ(ConstantInput(HandMade[1], 1), 0) << "an unbound input reads false";
  const auto &state0 = analysis.Automata[0].States[0];
  EXPECT_FALSE(state0.Rules[2].CanApply);
  EXPECT_EQ(state0.Rules[2].WhyNot, "its guard never holds: x1 is always true");

  // Rule 0 applies, but the state it names is always replaced by rule 1's.
  EXPECT_TRUE(state0.Rules[0].CanApply);
  EXPECT_EQ(state0.Rules[0].ChoiceReplaced, "the next state it names is always replaced by a later rule's (line 12)");
  EXPECT_TRUE(state0.Rules[1].CanApply);
  EXPECT_EQ(state0.Rules[1].ChoiceReplaced, "");

  // So state 1 can never be entered; state 2 can.
  EXPECT_FALSE(analysis.Automata[0].States[1].Reachable);
  EXPECT_EQ(analysis.Automata[0].States[1].Rules[0].WhyNot, "its state can never be entered");
  EXPECT_TRUE(analysis.Automata[0].States[2].Reachable);
  EXPECT_TRUE(analysis.Automata[0].States[2].Rules[0].CanApply);
}

// A state's own looping rule takes no transition, so its entry does not run:
// it brings the nested automaton no event through `entry pass`.
TEST(AnalyzeBotFile, AStatesOwnLoopDoesNotBringItsNestedAutomatonInThroughEntryPass) {
  const auto bot = ParseBot(
      "automaton Top \"Верх\"\n"
      "  state 0 \"waits\"\n"
      "    on e1 -> 1\n"
      "  state 1 \"runs the inner one\" nests Inner entry pass\n"
      "    on e2 -> 1\n"
      "    on e5 -> 0\n"
      "automaton Inner \"Внутри\"\n"
      "  state 0 \"s\"\n",
      "loop.bot");
  const TBotAnalysis analysis = AnalyzeBot(*bot);
  EXPECT_EQ(analysis.Automata[1].Events, (std::vector<int32_t>{1, TickEvent})) << "e1 by the entry, never e2";
}

// A later rule without a guard always applies where an earlier one of the
// same event does: the earlier one's next state is always replaced, so the
// state it names can never be entered.
TEST(AnalyzeBotFile, AnUnguardedLaterRuleReplacesAnEarlierChoice) {
  const auto bot = ParseBot(
      "automaton Top \"Верх\"\n"
      "  state 0 \"s\"\n"
      "    on e1 -> 1\n"
      "    on e1 -> 2\n"
      "  state 1 \"never\"\n"
      "    on e2 -> 0\n"
      "  state 2 \"t\"\n"
      "    on e2 -> 0\n",
      "later.bot");
  const TBotAnalysis analysis = AnalyzeBot(*bot);
  const auto &state0 = analysis.Automata[0].States[0];
  EXPECT_TRUE(state0.Rules[0].CanApply);
  EXPECT_EQ(state0.Rules[0].ChoiceReplaced, "the next state it names is always replaced by a later rule's (line 4)");
  EXPECT_EQ(state0.Rules[1].ChoiceReplaced, "");
  EXPECT_FALSE(analysis.Automata[0].States[1].Reachable);
  EXPECT_TRUE(analysis.Automata[0].States[2].Reachable);
}

// `start` in a rule (not in an entry) hands the nested automaton e0: its rule
// on e0 applies, and the state that rule names can be entered.
TEST(AnalyzeBotFile, StartInARuleHandsTheNestedAutomatonE0) {
  const auto bot = ParseBot(
      "automaton Top \"Верх\"\n"
      "  state 0 \"s\" nests Inner\n"
      "    on e3 / start\n"
      "automaton Inner \"Внутри\"\n"
      "  state 0 \"u\"\n"
      "    on e0 -> 1\n"
      "  state 1 \"v\"\n"
      "    on e2 -> 0\n",
      "start.bot");
  const TBotAnalysis analysis = AnalyzeBot(*bot);
  EXPECT_EQ(analysis.Automata[1].Events, (std::vector<int32_t>{0, TickEvent}));
  EXPECT_TRUE(analysis.Automata[1].States[0].Rules[0].CanApply) << analysis.Automata[1].States[0].Rules[0].WhyNot;
  EXPECT_TRUE(analysis.Automata[1].States[1].Reachable);
}

// The top automaton gets e0 and e1024 only when a rule names them; `on any`
// then applies to them as well.
TEST(AnalyzeBotFile, TheTopAutomatonGetsE0AndTheTickWhenItsRulesNameThem) {
  const auto events = [](const std::string &rules) {
    return AnalyzeBot(*ParseBot("automaton Top \"Верх\"\n  state 0 \"s\" nests Inner\n" + rules +
                                    "automaton Inner \"Внутри\"\n  state 0 \"t\"\n",
                                "top.bot"));
  };
  const TBotAnalysis any = events("    on any / pass\n");
  EXPECT_EQ(any.Automata[0].Events, (std::vector<int32_t>{1, 2, 3, 5, 6, 7}));
  EXPECT_EQ(any.Automata[1].Events, (std::vector<int32_t>{1, 2, 3, 5, 6, 7, TickEvent}));

  const TBotAnalysis named = events("    on any / pass\n    on e0, e1024\n");
  EXPECT_EQ(named.Automata[0].Events, (std::vector<int32_t>{0, 1, 2, 3, 5, 6, 7, TickEvent}));
  EXPECT_EQ(named.Automata[1].Events, (std::vector<int32_t>{0, 1, 2, 3, 5, 6, 7, TickEvent}))
      << "'on any / pass' hands both on";
  EXPECT_TRUE(named.Automata[0].States[0].Rules[1].CanApply);
}

// A guard of terms joined by `or` never holds only when none of its terms
// can; it always holds when one of them always does.
TEST(AnalyzeBotFile, TermsJoinedByOr) {
  const auto bot = ParseBot(
      "automaton Top \"Верх\"\n"
      "  input x1 = true\n"
      "  input x2 = false\n"
      "  input x3 = EnemyNear\n"
      "  state 0 \"s\"\n"
      "    on e1 [x2 or not x1] -> 1\n"          // every term needs a constant otherwise
      "    on e1 [x2 and x3 or x3] -> 1\n"       // one term dead, one may hold
      "    on e2 [x3 or x1] -> 1\n"              // may hold; always does, by x1
      "    on e2 [x3 or not x2] -> 2\n"          // always holds, by not x2: replaces the rule above
      "  state 1 \"t\"\n"
      "  state 2 \"u\"\n",
      "or.bot");
  const TBotAnalysis analysis = AnalyzeBot(*bot);
  const auto &rules = analysis.Automata[0].States[0].Rules;
  EXPECT_FALSE(rules[0].CanApply);
  EXPECT_EQ(rules[0].WhyNot, "its guard never holds: x2 is always false in 'x2'; x1 is always true in 'not x1'");
  EXPECT_TRUE(rules[1].CanApply);
  EXPECT_EQ(rules[1].DeadTerms, (std::vector<std::string>{"'x2 and x3' never holds: x2 is always false"}));
  EXPECT_TRUE(rules[2].CanApply);
  EXPECT_EQ(rules[2].ChoiceReplaced, "the next state it names is always replaced by a later rule's (line 9)");
  EXPECT_TRUE(rules[3].CanApply);
  EXPECT_TRUE(rules[3].DeadTerms.empty());
  EXPECT_TRUE(analysis.Automata[0].States[1].Reachable) << "by the rule on e1 that may apply";
}

}  // namespace
