/*
 * Moves a bot between its read-only tables and an editable draft, and writes a draft as text.
 * DraftOf copies the tables into plain values; CompileBot goes the other way, first copying the
 * draft into storage of its own, then pointing the tables at it, and last compiling the dispatch
 * from the finished tables. BotTextOf prints the comments and then each automaton, leaving the
 * rules to RuleLine, which the outside can also call for a single rule.
 */
#include "bot/draft.h"

#include <cstdint>
#include <deque>

#include "base/textfile.h"
#include "bot/dispatch.h"
#include "bot/words.h"

// Titles, names and captions become strings of the draft's own, so it can outlive the tables. The
// text, origin and dispatch are left behind: CompileBot takes the first two as arguments and makes
// the third anew.
TBotDraft DraftOf(const TBotRules &bot) {
  TBotDraft draft;
  for (const TAutomatonRules &a : bot.Automata) {
    TDraftAutomaton &d = draft.Automata.emplace_back();
    d.Title = std::string(a.Title);
    d.Name = std::string(a.Name);
    d.Inputs = a.Inputs;
    d.After = a.After;
    d.Actions = a.Actions;
    d.Line = a.Line;
    for (const TState &s : a.States) {
      TDraftState &state = d.States.emplace_back();
      state.Caption = std::string(s.Caption);
      state.Nests = s.Nests;
      state.Entry = s.Entry;
      state.Line = s.Line;
      for (const TRule &r : s.Rules) state.Rules.push_back({r.Letter, r.On, r.Guard, r.Actions, r.Next, r.Line});
    }
  }
  return draft;
}

namespace {

// The storage of a bot's tables: they hold views (spans, string_views) into
// it, and it never moves once built, since it is only ever held by a
// shared_ptr.
struct TCompiledBot {
  std::string Text, Path;
  // Deques, because adding at the end leaves the earlier elements where they are. In a vector,
  // growth would move the strings, and a short string may keep its characters inside itself, so
  // views already taken would dangle.
  std::deque<std::string> Strings;
  std::deque<std::vector<TRule>> Rules;    // per state
  std::deque<std::vector<TState>> States;  // per automaton
  std::vector<TAutomatonRules> Automata;
  std::shared_ptr<const TBotDispatch> Dispatch;  // Bot's, compiled
  TBotRules Bot;
};

}  // namespace

std::shared_ptr<const TBotRules> CompileBot(const TBotDraft &draft, std::string text, TBotOrigin::TKind origin,
                                            std::string path) {
  auto bot = std::make_shared<TCompiledBot>();
  bot->Text = std::move(text);
  bot->Path = std::move(path);
  for (const TDraftAutomaton &d : draft.Automata) {
    auto &states = bot->States.emplace_back();
    for (const TDraftState &ds : d.States) {
      auto &rules = bot->Rules.emplace_back();
      rules.reserve(ds.Rules.size());
      for (const TDraftRule &r : ds.Rules) rules.push_back({r.Letter, r.On, r.Guard, r.Actions, r.Next, r.Line});
      TState state;
      state.Caption = bot->Strings.emplace_back(ds.Caption);
      // The view is taken only after the last rule is in, as a later push_back could move the
      // rules away from under it. The same holds for the states below.
      state.Rules = rules;
      state.Entry = ds.Entry;
      state.Nests = ds.Nests;
      state.Line = ds.Line;
      states.push_back(state);
    }
    TAutomatonRules a;
    a.Title = bot->Strings.emplace_back(d.Title);
    a.Name = bot->Strings.emplace_back(d.Name);
    a.States = states;
    a.Inputs = d.Inputs;
    a.After = d.After;
    a.Actions = d.Actions;
    a.Line = d.Line;
    bot->Automata.push_back(a);
  }
  // Must follow the loop, since Automata may move while it grows, and must precede
  // CompileDispatch, which reads the automata through Bot.
  bot->Bot.Automata = bot->Automata;
  bot->Bot.Text = bot->Text;
  bot->Bot.Origin = {origin, bot->Path};
  bot->Dispatch = CompileDispatch(bot->Bot);
  bot->Bot.Dispatch = bot->Dispatch.get();
  // The pointer leads to Bot but shares ownership of the whole TCompiledBot, so the strings, rules
  // and dispatch live as long as anyone holds the tables.
  return std::shared_ptr<const TBotRules>(bot, &bot->Bot);
}

namespace {

// The events of a rule as a bot file writes them: "any", "e1, e5, e1024".
std::string FileEvents(const TEventSet &events) {
  if (events.Every) return "any";
  std::string text;
  auto add = [&text](int32_t e) {
    if (!text.empty()) text += ", ";
    text += EventName(e);
  };
  for (int32_t e = 0; e < 32; ++e)
    if ((events.Bits >> e) & 1u) add(e);
  if (events.Tick) add(TickEvent);
  return text;
}

// A list of references as a bot file writes them: "z1, pass".
std::string FileRefs(const TRefs &refs) {
  std::string text;
  for (const TRef &ref : refs) {
    if (!text.empty()) text += ", ";
    switch (ref.Kind) {
      case TRef::Pass: text += "pass"; break;
      case TRef::Start: text += "start"; break;
      case TRef::Action:
        text += 'z';
        text += std::to_string(ref.Number);
        break;
    }
  }
  return text;
}

// A comment's lines as a bot file may hold them: what would end or break a
// line shows as '?', and a long line goes on in the next, never cutting a
// character in two.
void AddComment(std::string &out, const std::string &comment) {
  constexpr size_t Width = 2000;  // bytes of a comment line, well within a line's limit
  size_t start = 0;
  for (;;) {
    const size_t end = comment.find('\n', start);
    const std::string line =
        ShownText(std::string_view(comment).substr(start, end == std::string::npos ? std::string::npos : end - start),
                  SIZE_MAX);
    size_t at = 0;
    // The body runs at least once, so an empty line still gives a "#" line, and a comment ending
    // in a line end gives one more of them.
    do {
      // A line of 4500 plain ASCII bytes is cut at 2000 and 4000. When the byte at the cut
      // continues a UTF-8 character (its top bits are 10), the cut moves back to where that
      // character begins, and the next piece starts there, so no byte is lost.
      size_t cut = std::min(line.size(), at + Width);
      while (cut < line.size() && cut > at && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
      out += "# ";
      out += line.substr(at, cut - at);
      // No space at a line's end.
      while (out.back() == ' ') out.pop_back();
      out += '\n';
      at = cut;
    } while (at < line.size());
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

}  // namespace

// Parts that are absent leave no mark: a rule with only event 5 comes out as "on e5".
std::string RuleLine(const TDraftRule &rule) {
  std::string out;
  if (rule.Letter != 0) {
    out += rule.Letter;
    out += ": ";
  }
  out += "on " + FileEvents(rule.On);
  if (!rule.Guard.empty()) out += " [" + GuardText(rule.Guard) + "]";
  if (!rule.Actions.empty()) out += " / " + FileRefs(rule.Actions);
  if (rule.Next != NoState) out += " -> " + std::to_string(rule.Next);
  return out;
}

std::string BotTextOf(const TBotDraft &draft, const std::vector<std::string> &comments) {
  std::string out;
  for (const std::string &comment : comments) AddComment(out, comment);
  for (size_t i = 0; i < draft.Automata.size(); ++i) {
    const TDraftAutomaton &a = draft.Automata[i];
    if (!out.empty()) out += '\n';
    out += "automaton " + a.Title + " \"" + a.Name + "\"\n";
    for (int n = 1; n <= MaxInputs; ++n) {
      const TSource source = a.Inputs[static_cast<size_t>(n)];
      // Skipping is needed, not just shorter: SourceText writes an unbound input as "false", which
      // would turn it into a bound one.
      if (source == TSource::Unbound) continue;
      out += "  input x" + std::to_string(n) + " = " + SourceText(source, a.After[static_cast<size_t>(n)]) + "\n";
    }
    for (int n = 1; n <= MaxActions; ++n) {
      const TActionDef &action = a.Actions[static_cast<size_t>(n)];
      if (action.Count == 0) continue;
      out += "  action z" + std::to_string(n) + " =";
      for (size_t k = 0; k < action.Count; ++k) {
        out += k == 0 ? " " : ", ";
        out += WordOf(action.Items[k]).Word;
      }
      out += '\n';
    }
    for (size_t s = 0; s < a.States.size(); ++s) {
      const TDraftState &state = a.States[s];
      // A state's number is its position in States, so removing or inserting one in a draft shifts
      // what the Next of the rules refers to.
      out += "  state " + std::to_string(s) + " \"" + state.Caption + "\"";
      // The draft holds an index but the file names the nested automaton by its title; an index
      // outside the draft writes no "nests" at all.
      if (state.Nests >= 0 && static_cast<size_t>(state.Nests) < draft.Automata.size())
        out += " nests " + draft.Automata[static_cast<size_t>(state.Nests)].Title;
      if (!state.Entry.empty()) out += " entry " + FileRefs(state.Entry);
      out += '\n';
      for (const TDraftRule &rule : state.Rules) out += "    " + RuleLine(rule) + "\n";
    }
  }
  return out;
}
