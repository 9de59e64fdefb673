// skirmo --dot: the output is a well-formed Graphviz digraph (read back by a
// small reader of the DOT subset it uses) with a node for every state and an
// arrow for every rule of the bot's automata, and what can never happen drawn
// grey and dashed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "bot/builtin.h"
#include "watch/automata_dot.h"
#include "watch/automaton_text.h"

namespace {

// ---- a reader of the DOT subset ------------------------------------------

using TAttributes = std::map<std::string, std::string>;
using TEdge = std::tuple<std::string, std::string, std::string>;  // from, to, label

// What the reader collects, flat across all subgraphs. A node has an entry only if it has a
// statement of its own; one named only by an arrow has none, and a repeated statement overwrites
// the earlier one. Edges keeps duplicates, so the tests can check that an arrow is drawn exactly
// once.
struct TDotGraph {
  std::string Name;
  std::map<std::string, std::string> NodeLabels;
  std::map<std::string, TAttributes> NodeAttributes;
  std::vector<TEdge> Edges;
  std::vector<TAttributes> EdgeAttributes;  // in the order of Edges
  std::vector<std::string> Clusters;
};

// A recursive descent reader that takes its tokens straight from the text, with pos_ as its only
// place marker. Whatever it doesn't know is an error that throws, so a graph that reads through is
// well formed within the subset. Read consumes the text, so a reader serves once.
class TDotReader {
 public:
  explicit TDotReader(std::string text) : text_(std::move(text)) {}

  TDotGraph Read() {
    Expect("digraph");
    graph_.Name = Id();
    Block();
    // Token gives an empty string only at the end of the text, so the "b" in "digraph g { a; } b"
    // is caught here.
    if (!Token().empty()) Fail("text after the graph");
    return graph_;
  }

 private:
  [[noreturn]] void Fail(const std::string &why) {
    throw std::runtime_error(why + " at offset " + std::to_string(pos_));
  }

  void Skip() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }

  // An identifier, a quoted string (unquoted, escapes kept), or punctuation.
  std::string Token() {
    Skip();
    if (pos_ >= text_.size()) return "";
    const char ch = text_[pos_];
    if (ch == '"') {
      std::string out;
      for (++pos_;; ++pos_) {
        if (pos_ >= text_.size()) Fail("unterminated string");
        if (text_[pos_] == '\\') {
          if (pos_ + 1 >= text_.size()) Fail("escape at the end");
          const char next = text_[++pos_];
          if (next != '"' && next != '\\' && next != 'n' && next != 'l') Fail("unknown escape");
          // An escaped quote or backslash becomes the bare character, while \n and \l stay as two
          // characters. That is why the labels expected below are written with "\\n".
          out += next == '"' || next == '\\' ? std::string(1, next) : std::string("\\") + next;
          continue;
        }
        if (text_[pos_] == '"') break;
        if (text_[pos_] == '\n') Fail("line end inside a string");
        out += text_[pos_];
      }
      ++pos_;
      // The opening quote stays on as a marker: a quoted "}" can't be taken for punctuation, nor
      // an empty quoted string for the end of the text.
      return "\"" + out;
    }
    if (text_.compare(pos_, 2, "->") == 0) {
      pos_ += 2;
      return "->";
    }
    if (std::string("{}[];=,:").find(ch) != std::string::npos) {
      ++pos_;
      return std::string(1, ch);
    }
    std::string out;
    while (pos_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_' || text_[pos_] == '.'))
      out += text_[pos_++];
    // Without this an unknown character would give an empty token, which the callers take for the
    // end of the text. A lone '-' ends up here too.
    if (out.empty()) Fail(std::string("unexpected '") + ch + "'");
    return out;
  }

  // Reads the token in full and then puts pos_ back, so a malformed token throws here just as it
  // would in Token.
  std::string Peek() {
    const size_t at = pos_;
    std::string t = Token();
    pos_ = at;
    return t;
  }

  void Expect(const std::string &t) {
    if (Token() != t) Fail("expected '" + t + "'");
  }

  std::string Id() {
    std::string t = Token();
    // The search is for a substring, and "->" stands whole at the end of the set, so the arrow is
    // refused along with the single characters. A quoted token begins with its marker and passes
    // whatever it holds. "a -> ;" fails here.
    if (t.empty() || std::string("{}[];=,:->").find(t) != std::string::npos) Fail("expected a name");
    return t;
  }

  // [name=value, ...]
  std::map<std::string, std::string> Attributes() {
    std::map<std::string, std::string> out;
    // The list is optional: without a "[" nothing is consumed and the map is empty.
    if (Peek() != "[") return out;
    Token();
    while (Peek() != "]") {
      const std::string name = Id();
      Expect("=");
      std::string value = Id();
      // Only the marker left by Token is cut off; quotes that were escaped inside the value stay.
      out[name] = value[0] == '"' ? value.substr(1) : value;
      if (Peek() == ",") Token();
    }
    Token();
    return out;
  }

  // The port is checked and then dropped, so "a:n" and "a" name the same node and arrows compare
  // equal whatever side they leave from.
  std::string NodeId() {
    std::string id = Id();
    if (Peek() == ":") {
      Token();
      const std::string port = Id();
      if (port != "n" && port != "s" && port != "e" && port != "w") Fail("unknown port " + port);
    }
    return id;
  }

  void Block() {
    Expect("{");
    while (Peek() != "}") {
      // The text has run out before the closing brace, as in "digraph g { a; ".
      if (Peek().empty()) Fail("unterminated block");
      const std::string first = Peek();
      if (first == "graph" || first == "node" || first == "edge") {
        Token();
        // Defaults are read for their syntax and thrown away, so a node or arrow shows only the
        // attributes written on its own statement.
        Attributes();
      } else if (first == "subgraph") {
        Token();
        const std::string name = Id();
        // Graphviz draws a box around a subgraph only when its name begins with "cluster", so
        // other subgraphs are read but not listed.
        if (name.rfind("cluster_", 0) == 0) graph_.Clusters.push_back(name);
        Block();
        // A subgraph ends with its brace, so the semicolon asked for below must not be expected
        // here.
        continue;
      } else {
        const std::string id = NodeId();
        if (Peek() == "=") {
          Token();
          // The value of a "name = value" statement is dropped, which is why the tests look for
          // the clusters' labels in the raw text.
          Id();
        } else if (Peek() == "->") {
          Token();
          const std::string to = NodeId();
          auto attributes = Attributes();
          // A missing label is stored as an empty one. Both vectors grow together here, so an
          // index into Edges is also the index of the arrow's attributes.
          graph_.Edges.emplace_back(id, to, attributes["label"]);
          graph_.EdgeAttributes.push_back(attributes);
        } else {
          auto attributes = Attributes();
          graph_.NodeLabels[id] = attributes["label"];
          graph_.NodeAttributes[id] = attributes;
        }
      }
      Expect(";");
    }
    Token();
  }

  std::string text_;
  size_t pos_ = 0;
  TDotGraph graph_;
};

// In turn: an arrow without a target, a string without its end, a block without its brace, text
// after the graph, and an unknown escape.
TEST(AutomataDot, TheReaderRejectsBrokenGraphs) {
  for (const char *bad : {"digraph g { a -> ; }", "digraph g { a [label=\"x]; }", "digraph g { a; ",
                          "digraph g { a; } b", "digraph g { a [label=\"\\q\"]; }"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(TDotReader(bad).Read(), std::runtime_error);
  }
}

// ---- the output ------------------------------------------------------------

std::string Dot() { return AutomataDot(BuiltinBot); }

TEST(AutomataDot, EveryStateIsANodeAndEveryRuleAnArrowOfItsAutomaton) {
  const TDotGraph g = TDotReader(Dot()).Read();
  EXPECT_EQ(g.Clusters, (std::vector<std::string>{"cluster_Monster", "cluster_Attack"}));

  size_t rules = 0;
  for (const TAutomatonRules &automaton : BuiltinBot.Automata) {
    SCOPED_TRACE(automaton.Title);
    for (size_t s = 0; s < automaton.States.size(); ++s) {
      const auto from = static_cast<int32_t>(s);
      const TState &state = automaton.States[s];
      const std::string id = DotNodeId(automaton, from);
      ASSERT_TRUE(g.NodeLabels.count(id)) << id;
      // Searching back from position 0 makes this a "starts with" check; what follows the caption
      // is left to the next test.
      EXPECT_EQ(g.NodeLabels.at(id).rfind(std::to_string(s) + ": " + std::string(state.Caption), 0), 0u);
      for (const TRule &rule : state.Rules) {
        // A rule without a next state stays where it is, so its arrow must loop back to the same
        // node.
        const TEdge edge(id, DotNodeId(automaton, rule.Next == NoState ? from : rule.Next),
                         RuleLabel(BuiltinBot, state.Nests, rule));
        EXPECT_EQ(std::count(g.Edges.begin(), g.Edges.end(), edge), 1) << std::get<2>(edge);
        ++rules;
      }
    }
  }
  EXPECT_EQ(g.NodeLabels.size(), 3u + 4u);
  // With each rule's arrow found once above, an arrow that belongs to no rule would push this
  // total over the number of rules.
  EXPECT_EQ(g.Edges.size(), rules);
}

TEST(AutomataDot, LabelsSayEventsGuardsActionsAndEntryActionsAsTheRulesDo) {
  const std::string dot = Dot();
  const TDotGraph g = TDotReader(dot).Read();
  // Written out by hand: the test above takes its labels from RuleLabel, so a mistake in that
  // function would show only here.
  const std::vector<TEdge> expected = {
      {"Monster_0", "Monster_1", "e2 / z2"},
      {"Monster_0", "Monster_0", "e7 / z3"},
      {"Monster_1", "Monster_0", "e4"},
      {"Monster_2", "Monster_2", "every event / Attack(e)"},
      {"Monster_2", "Monster_1", "e5"},
      {"Attack_0", "Attack_2", "b: e0 [x1 and not x2]"},
      {"Attack_0", "Attack_3", "c: e0 [not x1]"},
      {"Attack_1", "Attack_1", "a: [x1 and x2] / z1"},
      {"Attack_2", "Attack_2", "a: [x1 and not x2] / z1, z2"},
      {"Attack_2", "Attack_0", "d: e5, e6, e7"},
      {"Attack_3", "Attack_0", "d: e5, e6, e7"},
  };
  for (const auto &edge : expected)
    EXPECT_EQ(std::count(g.Edges.begin(), g.Edges.end(), edge), 1) << std::get<2>(edge);
  EXPECT_EQ(g.NodeLabels.at("Monster_2"), "2: attacks\\nentry: Attack(e0)\\nnests Attack");
  EXPECT_EQ(g.NodeLabels.at("Attack_3"), "3: attacks wounded\\nentry: z1, z2");
  EXPECT_EQ(g.NodeLabels.at("Attack_0"), "0: waits to be started");
  // What the events mean: beside each automaton, and on each arrow when it is
  // pointed at.
  EXPECT_NE(dot.find("\\le1: enemy fired or came near unseen\\l"), std::string::npos);
  EXPECT_NE(dot.find("\\le0: start: on entering Monster's state 2 (attacks)\\l"), std::string::npos);
  EXPECT_NE(dot.find("\\le1024: tick: every tick while in Monster's state 2 (attacks)\\l"), std::string::npos);
  EXPECT_NE(dot.find("\\lx2 = false: always False\\l"), std::string::npos);
  auto tooltipOf = [&](const TEdge &edge) {
    const auto at = std::find(g.Edges.begin(), g.Edges.end(), edge);
    // An arrow that isn't there gives a text that matches no tooltip, so the check fails with a
    // readable message instead of reading past the end.
    return at == g.Edges.end() ? std::string("no such arrow")
                               : g.EdgeAttributes[static_cast<size_t>(at - g.Edges.begin())].at("tooltip");
  };
  EXPECT_EQ(tooltipOf({"Attack_3", "Attack_0", "d: e5, e6, e7"}),
            "e5: enemy out of sight\\ne6: enemy killed\\ne7: killed");
  EXPECT_EQ(tooltipOf({"Attack_0", "Attack_2", "b: e0 [x1 and not x2]"}),
            "e0: start: on entering Monster's state 2 (attacks)\\nx1: Unhurt: the bot's flag: not wounded since it was "
            "last killed or its automata last set it\\nnot x2: false: always False");
  for (const TAttributes &attributes : g.EdgeAttributes) EXPECT_FALSE(attributes.at("tooltip").empty());
  // The automata's names, quotes and all, survive the quoting; the nested one
  // says where it is nested.
  EXPECT_NE(dot.find("label=\"Monster \\\"Монстр\\\"\\l"), std::string::npos);
  EXPECT_NE(dot.find("label=\"Attack \\\"Атака\\\", nested in Monster state 2\\l"), std::string::npos);
}

// The state that can never be entered (Attack's 1: x2 is always false) and
// the rules that never apply (e4, which nothing raises; a guard that wants
// x2; the rules of that state) are grey and dashed, and say why; nothing else
// is.
TEST(AutomataDot, WhatCanNeverHappenIsGreyAndDashed) {
  const TDotGraph g = TDotReader(Dot()).Read();
  const TAttributes never = {{"color", "gray55"}, {"fontcolor", "gray55"}, {"style", "dashed"}};
  // Keeps just the three attributes that make the look, leaving out label and tooltip. An ordinary
  // node or arrow gives an empty map.
  auto drawn = [&](const TAttributes &attributes) {
    TAttributes out;
    for (const char *name : {"color", "fontcolor", "style"})
      if (attributes.count(name)) out[name] = attributes.at(name);
    return out;
  };
  for (const auto &[id, attributes] : g.NodeAttributes) {
    SCOPED_TRACE(id);
    EXPECT_EQ(drawn(attributes), id == "Attack_1" ? never : TAttributes{});
  }
  EXPECT_EQ(g.NodeLabels.at("Attack_1"), "1: needs x2\\nentry: z1\\n(never entered)");

  // Compared in order with the grey arrows as they come in the output, so the order here matters.
  // The tooltip checks at the end pick entries by index: 0, 1 and 5.
  const std::vector<TEdge> neverApply = {
      {"Monster_1", "Monster_0", "e4"},
      {"Attack_0", "Attack_1", "a: e0 [x1 and x2]"},
      {"Attack_1", "Attack_1", "a: [x1 and x2] / z1"},
      {"Attack_1", "Attack_2", "b: [x1 and not x2]"},
      {"Attack_1", "Attack_3", "c: [not x1]"},
      {"Attack_1", "Attack_0", "d: e5, e6, e7"},
      {"Attack_2", "Attack_1", "b: [x1 and x2]"},
  };
  std::vector<TEdge> grey;
  for (size_t i = 0; i < g.Edges.size(); ++i) {
    const TAttributes style = drawn(g.EdgeAttributes[i]);
    // An arrow with even one of the three attributes goes on to be compared, so one that is dashed
    // but not grey fails.
    if (style.empty()) continue;
    EXPECT_EQ(style, never) << std::get<2>(g.Edges[i]);
    grey.push_back(g.Edges[i]);
  }
  EXPECT_EQ(grey, neverApply);
  // Why, where the arrow is pointed at.
  auto tooltipOf = [&](size_t k) {
    const auto at = std::find(g.Edges.begin(), g.Edges.end(), neverApply[k]);
    return g.EdgeAttributes[static_cast<size_t>(at - g.Edges.begin())].at("tooltip");
  };
  EXPECT_EQ(tooltipOf(0),
            "e4: never raised\\nnever applies: none of its events reaches this automaton (it gets e1, e2, e3, e5, "
            "e6, e7)");
  EXPECT_TRUE(tooltipOf(1).ends_with("\\nnever applies: its guard never holds: x2 is always false")) << tooltipOf(1);
  // This rule has no guard and its events do reach the automaton, so only its state is left as the
  // reason.
  EXPECT_TRUE(tooltipOf(5).ends_with("\\nnever applies: its state can never be entered")) << tooltipOf(5);
}

}  // namespace
