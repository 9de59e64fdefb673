#include "watch/automaton_text.h"

namespace {

std::string InputText(TGuard guard, const char *input) {
  return guard == TGuard::IsTrue ? std::string(input) : "not " + std::string(input);
}

}  // namespace

std::string ActionText(TAction a) {
  switch (a) {
    case TAction::z1: return "z1";
    case TAction::z2: return "z2";
    case TAction::z3: return "z3";
    case TAction::PassEvent: return "Attack(e)";
    case TAction::StartAttack: return "Attack(e0)";
    case TAction::None: break;
  }
  return "";
}

std::string EventsText(const TEventSet &events) {
  if (events.Every) return "every event";
  std::string text;
  for (int32_t e = 0; e < 32; ++e) {
    if (!events.Has(e)) continue;
    if (!text.empty()) text += ", ";
    text += 'e';  // not "e" + ...: g++ 12 warns wrongly (-Wrestrict) on that at -O3
    text += std::to_string(e);
  }
  return text;
}

std::string GuardText(const TRule &rule) {
  std::string text;
  if (rule.X1 != TGuard::Any) text = InputText(rule.X1, "x1");
  if (rule.X2 != TGuard::Any) text += (text.empty() ? "" : " and ") + InputText(rule.X2, "x2");
  return text;
}

std::string ActionsText(const TActions &actions) {
  std::string text;
  RunActions(actions, [&](TAction a) { text += (text.empty() ? "" : ", ") + ActionText(a); });
  return text;
}

std::string RuleLabel(const TRule &rule) {
  std::string label;
  if (rule.Letter) label = std::string(1, rule.Letter) + ": ";
  const std::string guard = GuardText(rule);
  if (!rule.On.Every || guard.empty()) label += EventsText(rule.On);
  if (!guard.empty()) label += (rule.On.Every ? "[" : " [") + guard + "]";
  const std::string actions = ActionsText(rule.Actions);
  if (!actions.empty()) label += " / " + actions;
  return label;
}

namespace {

// "e5: enemy out of sight". Built piece by piece: g++ 12 warns wrongly
// (-Wrestrict) on "e" + std::to_string(...) at -O3.
std::string EventLine(int32_t e, const char *meaning) {
  std::string line = "e";
  line += std::to_string(e);
  line += ": ";
  line += meaning;
  return line;
}

}  // namespace

std::vector<std::string> LegendLines(const TAutomatonRules &automaton) {
  std::vector<std::string> lines;
  for (const TEventMeaning &m : automaton.EventMeanings) lines.push_back(EventLine(m.Event, m.Meaning));
  for (const TInputMeaning &m : automaton.InputMeanings) lines.push_back(std::string(m.Input) + ": " + m.Meaning);
  for (const TActionMeaning &m : automaton.ActionMeanings) lines.push_back(ActionText(m.Action) + ": " + m.Meaning);
  return lines;
}

std::vector<std::string> RuleMeaning(const TAutomatonRules &automaton, const TRule &rule) {
  std::vector<std::string> lines;
  if (rule.On.Every) lines.push_back("every event");
  for (int32_t e = 0; e < 32 && !rule.On.Every; ++e) {
    if (!rule.On.Has(e)) continue;
    const char *meaning = EventMeaning(automaton, e);
    lines.push_back(EventLine(e, meaning ? meaning : "an event"));
  }
  for (const TInputMeaning &m : automaton.InputMeanings) {
    const TGuard guard = std::string(m.Input) == "x1" ? rule.X1 : rule.X2;
    if (guard == TGuard::Any) continue;
    lines.push_back(std::string(guard == TGuard::IsTrue ? "" : "not ") + m.Input + ": " + m.Meaning);
  }
  RunActions(rule.Actions, [&](TAction a) {
    for (const TActionMeaning &m : automaton.ActionMeanings)
      if (m.Action == a) lines.push_back(ActionText(a) + ": " + m.Meaning);
  });
  return lines;
}
