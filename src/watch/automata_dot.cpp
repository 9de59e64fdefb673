#include "watch/automata_dot.h"

#include <cctype>

#include "bot/attack.h"
#include "bot/monstr.h"
#include "watch/automaton_text.h"

namespace {

// A DOT string: quotes and backslashes escaped, line ends as \n (centred
// lines) or \l (lines to the left).
std::string Quoted(const std::string &text, const char *lineEnd = "\\n") {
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

std::string Lower(const char *text) {
  std::string out = text;
  for (char &ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

std::string Lines(const std::vector<std::string> &lines) {
  std::string out;
  for (const std::string &line : lines) out += line + "\n";
  return out;
}

void Cluster(std::string &dot, const TAutomatonRules &automaton) {
  dot += "  subgraph cluster_" + Lower(automaton.Title) + " {\n";
  dot += "    label=" +
         Quoted(std::string(automaton.Title) + " " + automaton.Name + "\n" + Lines(LegendLines(automaton)) +
                    automaton.Note + "\n",
                "\\l") +
         ";\n";
  for (size_t s = 0; s < automaton.States.size(); ++s) {
    const TStateRules &state = automaton.States[s];
    std::string label = std::to_string(s) + ": " + state.Caption;
    const std::string entry = ActionsText(state.Entry);
    if (!entry.empty()) label += "\nentry: " + entry;
    dot += "    " + DotNodeId(automaton, static_cast<int32_t>(s)) + " [label=" + Quoted(label) + "];\n";
  }
  for (size_t s = 0; s < automaton.States.size(); ++s) {
    const auto from = static_cast<int32_t>(s);
    int loops = 0;
    for (const TRule &rule : automaton.States[s].Rules) {
      const int32_t to = rule.Next == NoState ? from : rule.Next;
      // A second loop on a state goes below it, so the labels stay apart.
      const char *port = to == from && loops++ % 2 == 1 ? ":s" : "";
      // What it means, shown where the picture is pointed at (SVG tooltips).
      std::string meaning;
      for (const std::string &line : RuleMeaning(automaton, rule)) meaning += (meaning.empty() ? "" : "\n") + line;
      dot += "    " + DotNodeId(automaton, from) + port + " -> " + DotNodeId(automaton, to) + port +
             " [label=" + Quoted(RuleLabel(rule)) + ", tooltip=" + Quoted(meaning) + "];\n";
    }
  }
  dot += "  }\n";
}

}  // namespace

std::string DotNodeId(const TAutomatonRules &automaton, int32_t state) {
  return Lower(automaton.Title) + "_" + std::to_string(state);
}

std::string AutomataDot() {
  std::string dot =
      "digraph automata {\n"
      "  graph [fontname=\"Helvetica\", fontsize=11, labeljust=l, rankdir=LR, nodesep=0.4];\n"
      "  node [fontname=\"Helvetica\", fontsize=11, shape=ellipse];\n"
      "  edge [fontname=\"Helvetica\", fontsize=10];\n";
  Cluster(dot, MonsterRules);
  Cluster(dot, AttackRules);
  return dot + "}\n";
}
