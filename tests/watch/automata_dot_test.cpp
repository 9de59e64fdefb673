// skirmo --dot: the output is a well-formed Graphviz digraph (read back by a
// small reader of the DOT subset it uses) with a node for every state and an
// arrow for every rule of both automata's tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "bot/attack.h"
#include "watch/automata_dot.h"
#include "bot/monstr.h"
#include "watch/automaton_text.h"

namespace {

// ---- a reader of the DOT subset ------------------------------------------

struct TDotGraph {
  std::string Name;
  std::map<std::string, std::string> NodeLabels;
  std::vector<std::tuple<std::string, std::string, std::string>> Edges;  // from, to, label
  std::vector<std::string> EdgeTooltips;                                 // in the order of Edges
  std::vector<std::string> Clusters;
};

class TDotReader {
 public:
  explicit TDotReader(std::string text) : text_(std::move(text)) {}

  TDotGraph Read() {
    Expect("digraph");
    graph_.Name = Id();
    Block();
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
          out += next == '"' || next == '\\' ? std::string(1, next) : std::string("\\") + next;
          continue;
        }
        if (text_[pos_] == '"') break;
        if (text_[pos_] == '\n') Fail("line end inside a string");
        out += text_[pos_];
      }
      ++pos_;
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
    if (out.empty()) Fail(std::string("unexpected '") + ch + "'");
    return out;
  }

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
    if (t.empty() || std::string("{}[];=,:->").find(t) != std::string::npos) Fail("expected a name");
    return t;
  }

  // [name=value, ...]
  std::map<std::string, std::string> Attributes() {
    std::map<std::string, std::string> out;
    if (Peek() != "[") return out;
    Token();
    while (Peek() != "]") {
      const std::string name = Id();
      Expect("=");
      std::string value = Id();
      out[name] = value[0] == '"' ? value.substr(1) : value;
      if (Peek() == ",") Token();
    }
    Token();
    return out;
  }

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
      if (Peek().empty()) Fail("unterminated block");
      const std::string first = Peek();
      if (first == "graph" || first == "node" || first == "edge") {
        Token();
        Attributes();
      } else if (first == "subgraph") {
        Token();
        const std::string name = Id();
        if (name.rfind("cluster_", 0) == 0) graph_.Clusters.push_back(name);
        Block();
        continue;
      } else {
        const std::string id = NodeId();
        if (Peek() == "=") {
          Token();
          Id();
        } else if (Peek() == "->") {
          Token();
          const std::string to = NodeId();
          auto attributes = Attributes();
          graph_.Edges.emplace_back(id, to, attributes["label"]);
          graph_.EdgeTooltips.push_back(attributes["tooltip"]);
        } else {
          graph_.NodeLabels[id] = Attributes()["label"];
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

TEST(AutomataDot, TheReaderRejectsBrokenGraphs) {
  for (const char *bad : {"digraph g { a -> ; }", "digraph g { a [label=\"x]; }", "digraph g { a; ",
                          "digraph g { a; } b", "digraph g { a [label=\"\\q\"]; }"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(TDotReader(bad).Read(), std::runtime_error);
  }
}

// ---- the output ------------------------------------------------------------

TEST(AutomataDot, EveryStateIsANodeAndEveryRuleAnArrowOfItsAutomaton) {
  const TDotGraph g = TDotReader(AutomataDot()).Read();
  EXPECT_EQ(g.Clusters, (std::vector<std::string>{"cluster_monster", "cluster_attack"}));

  size_t rules = 0;
  for (const TAutomatonRules *automaton : {&MonsterRules, &AttackRules}) {
    SCOPED_TRACE(automaton->Title);
    for (size_t s = 0; s < automaton->States.size(); ++s) {
      const auto from = static_cast<int32_t>(s);
      const std::string id = DotNodeId(*automaton, from);
      ASSERT_TRUE(g.NodeLabels.count(id)) << id;
      EXPECT_EQ(g.NodeLabels.at(id).rfind(std::to_string(s) + ": " + automaton->States[s].Caption, 0), 0u);
      for (const TRule &rule : automaton->States[s].Rules) {
        const auto edge = std::make_tuple(id, DotNodeId(*automaton, rule.Next == NoState ? from : rule.Next),
                                          RuleLabel(rule));
        EXPECT_EQ(std::count(g.Edges.begin(), g.Edges.end(), edge), 1) << std::get<2>(edge);
        ++rules;
      }
    }
  }
  EXPECT_EQ(g.NodeLabels.size(), 3u + 4u);
  EXPECT_EQ(g.Edges.size(), rules);
}

TEST(AutomataDot, LabelsSayEventsGuardsActionsAndEntryActionsAsTheRulesDo) {
  const TDotGraph g = TDotReader(AutomataDot()).Read();
  const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
      {"monster_0", "monster_1", "e2 / z2"},
      {"monster_0", "monster_0", "e7 / z3"},
      {"monster_1", "monster_0", "e4"},
      {"monster_2", "monster_2", "every event / Attack(e)"},
      {"monster_2", "monster_1", "e5"},
      {"attack_0", "attack_2", "b: e0 [x1 and not x2]"},
      {"attack_0", "attack_3", "c: e0 [not x1]"},
      {"attack_1", "attack_1", "a: [x1 and x2] / z1"},
      {"attack_2", "attack_2", "a: [x1 and not x2] / z1, z2"},
      {"attack_2", "attack_0", "d: e5, e6, e7"},
      {"attack_3", "attack_0", "d: e5, e6, e7"},
  };
  for (const auto &edge : expected)
    EXPECT_EQ(std::count(g.Edges.begin(), g.Edges.end(), edge), 1) << std::get<2>(edge);
  EXPECT_EQ(g.NodeLabels.at("monster_2"), "2: attacks\\nentry: Attack(e0)");
  EXPECT_EQ(g.NodeLabels.at("attack_3"), "3: attacks wounded\\nentry: z1, z2");
  EXPECT_EQ(g.NodeLabels.at("attack_0"), "0: waits to be started");
  // What the events mean: beside each automaton, and on each arrow when it is
  // pointed at.
  EXPECT_NE(AutomataDot().find("e1: enemy fired or came near unseen\\l"), std::string::npos);
  EXPECT_NE(AutomataDot().find("e1024: tick: once every tick while the Monster automaton attacks\\l"), std::string::npos);
  EXPECT_NE(AutomataDot().find("x2: always False"), std::string::npos);
  const auto d = std::find(g.Edges.begin(), g.Edges.end(), std::make_tuple(std::string("attack_3"), std::string("attack_0"), std::string("d: e5, e6, e7")));
  ASSERT_NE(d, g.Edges.end());
  EXPECT_EQ(g.EdgeTooltips[static_cast<size_t>(d - g.Edges.begin())], "e5: enemy out of sight\\ne6: enemy killed\\ne7: killed");
  const auto b = std::find(g.Edges.begin(), g.Edges.end(), std::make_tuple(std::string("attack_0"), std::string("attack_2"), std::string("b: e0 [x1 and not x2]")));
  ASSERT_NE(b, g.Edges.end());
  EXPECT_EQ(g.EdgeTooltips[static_cast<size_t>(b - g.Edges.begin())],
            "e0: start: the Monster automaton begins its attack\\nx1: Unhurt, not wounded since last killed or since the "
            "Monster automaton last waited\\nnot x2: always False: nothing sets it, so state 1 is never entered");
  for (const std::string &tooltip : g.EdgeTooltips) EXPECT_FALSE(tooltip.empty());
  // The automata's names, quotes and all, survive the quoting.
  EXPECT_NE(AutomataDot().find("label=\"Monster \\\"Монстр\\\""), std::string::npos);
}

}  // namespace
