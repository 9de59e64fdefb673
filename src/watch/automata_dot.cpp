/*
 * Turns a bot's rule tables into one text in Graphviz's DOT language. AutomataDot analyses the bot
 * once, then has Cluster append each automaton to the same growing string, so the parts come out
 * in table order. The words of labels, legends and tooltips come from the automaton_text
 * functions, and the analysis decides what is drawn grey. Label and tooltip text goes through
 * Quoted, while node ids and cluster names are written bare.
 */
#include "watch/automata_dot.h"

#include "bot/analysis.h"
#include "watch/automaton_text.h"

namespace {

// A DOT string: quotes and backslashes escaped, line ends as \n (centred
// lines) or \l (lines to the left).
std::string Quoted(const std::string &text, const char *lineEnd = "\\n") {
  // The escaping applies to the text alone; lineEnd goes in raw, or its own backslash would be
  // doubled and shown as a character. With the default lineEnd, a"b, a line end and c become
  // "a\"b\nc".
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"' || ch == '\\') out += '\\';
    if (ch == '\n')
      out += lineEnd;
    else
      out += ch;
  }
  return out + "\"";
}

// The last line gets its line end too: in DOT, \l aligns the text before it, so a line without one
// would not be set to the left.
std::string Lines(const std::vector<std::string> &lines) {
  std::string out;
  for (const std::string &line : lines) out += line + "\n";
  return out;
}

// Starts with a comma because it is appended inside the brackets, after a label or a tooltip.
constexpr const char *Never = ", color=gray55, fontcolor=gray55, style=dashed";

// Appends automaton a to dot. The index is used unchecked in both bot and analysis, so the
// analysis must be that of this bot.
void Cluster(std::string &dot, const TBotRules &bot, const TBotAnalysis &analysis, int a) {
  const TAutomatonRules &automaton = bot.Automata[static_cast<size_t>(a)];
  const TAutomatonAnalysis &result = analysis.Automata[static_cast<size_t>(a)];
  std::string title = std::string(automaton.Title) + " \"" + std::string(automaton.Name) + "\"";
  if (result.Parent >= 0)
    title += ", nested in " + std::string(bot.Automata[static_cast<size_t>(result.Parent)].Title) + " state " +
             std::to_string(result.ParentState);
  else if (!result.Nested)
    title += ", nested nowhere: it never runs";
  // Graphviz draws a box around a subgraph only when its name begins with "cluster", so the prefix
  // has to stay.
  dot += "  subgraph cluster_" + std::string(automaton.Title) + " {\n";
  dot += "    label=" + Quoted(title + "\n" + Lines(LegendLines(bot, analysis, a)) + RulesNote + "\n", "\\l") + ";\n";
  for (size_t s = 0; s < automaton.States.size(); ++s) {
    const TState &state = automaton.States[s];
    std::string label = std::to_string(s) + ": " + std::string(state.Caption);
    const std::string entry = RefsText(bot, state.Nests, state.Entry);
    if (!entry.empty()) label += "\nentry: " + entry;
    if (state.Nests >= 0) label += "\nnests " + std::string(bot.Automata[static_cast<size_t>(state.Nests)].Title);
    if (!result.States[s].Reachable) label += "\n(never entered)";
    dot += "    " + DotNodeId(automaton, static_cast<int32_t>(s)) + " [label=" + Quoted(label) +
           (result.States[s].Reachable ? "" : Never) + "];\n";
  }
  // The arrows wait until the nodes are written: an arrow to a state not yet declared would create
  // its node early and upset the state order.
  for (size_t s = 0; s < automaton.States.size(); ++s) {
    const auto from = static_cast<int32_t>(s);
    // Counts this state's loops; the && below raises it for loops only. Four loops get no port,
    // ":s", no port, ":s".
    int loops = 0;
    const TState &state = automaton.States[s];
    for (size_t i = 0; i < state.Rules.size(); ++i) {
      const TRule &rule = state.Rules[i];
      const int32_t to = rule.Next == NoState ? from : rule.Next;
      // A second loop on a state goes below it, so the labels stay apart.
      const char *port = to == from && loops++ % 2 == 1 ? ":s" : "";
      // What it means, shown where the picture is pointed at (SVG tooltips).
      std::string meaning;
      for (const std::string &line : RuleMeaning(bot, analysis, a, from, i))
        meaning += (meaning.empty() ? "" : "\n") + line;
      // Only a rule that cannot apply is grey. One that applies but has its choice of state
      // replaced stays solid, and its tooltip says so.
      const bool never = !result.States[s].Rules[i].CanApply;
      dot += "    " + DotNodeId(automaton, from) + port + " -> " + DotNodeId(automaton, to) + port +
             " [label=" + Quoted(RuleLabel(bot, state.Nests, rule)) + ", tooltip=" + Quoted(meaning) +
             (never ? Never : "") + "];\n";
    }
  }
  dot += "  }\n";
}

}  // namespace

std::string DotNodeId(const TAutomatonRules &automaton, int32_t state) {
  // Titles are unique names of letters, digits and '_': ids as they stand.
  return std::string(automaton.Title) + "_" + std::to_string(state);
}

std::string AutomataDot(const TBotRules &bot) {
  const TBotAnalysis analysis = AnalyzeBot(bot);
  std::string dot =
      "digraph automata {\n"
      "  graph [fontname=\"Helvetica\", fontsize=11, labeljust=l, rankdir=LR, nodesep=0.4];\n"
      "  node [fontname=\"Helvetica\", fontsize=11, shape=ellipse];\n"
      "  edge [fontname=\"Helvetica\", fontsize=10];\n";
  for (size_t a = 0; a < bot.Automata.size(); ++a) Cluster(dot, bot, analysis, static_cast<int>(a));
  return dot + "}\n";
}
