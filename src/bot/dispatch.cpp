/*
 * Compiles a bot's tables into flat arrays, one set per automaton. Flatten appends each list of
 * actions to Ops, the rules of a state join Rules, and Listening then gathers, for each event
 * place, the indices of the rules to try. Entries refer to each other by offset, not by pointer,
 * so the arrays may grow while they are filled.
 */
#include "bot/dispatch.h"

namespace {

// An event of place k (EventPlace): -1 stands for every event without a
// place of its own.
constexpr int32_t EventOfPlace(int k) { return k < 32 ? k : k == 32 ? TickEvent : -1; }

// Lists are filled by EventOfPlace and read by EventPlace; if the two disagreed, rules would be
// found under the wrong event.
static_assert(EventPlace(0) == 0 && EventPlace(31) == 31 && EventPlace(TickEvent) == 32 && EventPlace(32) == 33 &&
              EventPlace(-1) == 33 && EventPlace(EventOfPlace(33)) == 33);

// An action of two primitives followed by pass gives three ops, so Count is 3; an empty list gives
// Count 0.
TOpRun Flatten(const TAutomatonRules &rules, const TRefs &refs, std::vector<TOp> &ops) {
  TOpRun run{static_cast<uint32_t>(ops.size()), 0};
  for (const TRef &ref : refs) switch (ref.Kind) {
      case TRef::Action:
        for (TPrimitive p : rules.Actions[ref.Number]) ops.push_back({TOp::Primitive, p});
        break;
      case TRef::Pass: ops.push_back({TOp::Pass, {}}); break;
      case TRef::Start: ops.push_back({TOp::Start, {}}); break;
    }
  run.Count = static_cast<uint32_t>(ops.size()) - run.Begin;
  return run;
}

}  // namespace

std::shared_ptr<const TBotDispatch> CompileDispatch(const TBotRules &bot) {
  auto dispatch = std::make_shared<TBotDispatch>();
  dispatch->Automata.reserve(bot.Automata.size());
  for (const TAutomatonRules &rules : bot.Automata) {
    TCompiledAutomaton &a = dispatch->Automata.emplace_back();
    a.States.reserve(rules.States.size());
    for (const TState &state : rules.States) {
      TCompiledState &s = a.States.emplace_back();
      s.Nests = state.Nests;
      s.Entry = Flatten(rules, state.Entry, a.Ops);
      const auto first = static_cast<uint32_t>(a.Rules.size());
      for (size_t i = 0; i < state.Rules.size(); ++i) {
        const TRule &rule = state.Rules[i];
        // A negated input counts as read too: "x1 and not x2 or x3" has masks 3 and 4, so 7.
        uint8_t reads = 0;
        for (const TTerm &t : rule.Guard) reads |= t.Mask;
        a.Rules.push_back({rule.Guard, reads, Flatten(rules, rule.Actions, a.Ops), rule.Next, static_cast<int>(i)});
      }
      for (int k = 0; k < TCompiledState::Places; ++k) {
        s.Begin[static_cast<size_t>(k)] = static_cast<uint32_t>(a.Listening.size());
        for (size_t i = 0; i < state.Rules.size(); ++i)
          if (state.Rules[i].On.Has(EventOfPlace(k))) a.Listening.push_back(first + static_cast<uint32_t>(i));
      }
      // Closes the last place, since RulesFor reads Begin[k + 1] even for k = 33.
      s.Begin[TCompiledState::Places] = static_cast<uint32_t>(a.Listening.size());
    }
  }
  return dispatch;
}
