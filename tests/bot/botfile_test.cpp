// Bot files: the built-in bot is the shipped file read as any other, and a
// game against the file plays exactly as one against the built-in bot; every
// shipped bot is free of errors; a file that breaks the grammar or its rules
// is refused with the line and what is wrong with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "aggressive_script.h"
#include "bot/botfile.h"
#include "bot/builtin.h"
#include "game_fixture.h"
#include "replay/headless.h"
#include "replay/lineup.h"
#include "replay/recorder.h"
#include "replay/script.h"
#include "replay/trace.h"
#include "test_files.h"

namespace {

const std::filesystem::path Bots = std::filesystem::path(SKIRMO_DATA_DIR) / "bots";

// Turns the outcome of a parse into text, so that tables of cases can compare strings. The parsed
// bot is dropped. Only EBotError is caught: another exception would leave the function and fail
// the test. The name "b.bot" passed here is the prefix that the expected messages carry, so a
// refusal cannot be mistaken for "accepted".
std::string Refusal(const std::string &text) {
  try {
    ParseBot(text, "b.bot");
  } catch (const EBotError &e) {
    return e.what();
  }
  return "accepted";
}

// A bot of one automaton around the lines given.
std::string OneState(const std::string &rules, const std::string &more = "") {
  return "automaton A \"Альфа\"\n" + more + "  state 0 \"s\"\n" + rules;
}

// The built-in bot is the shipped file, compiled in as text and read as any
// bot file is; it names no lines and no file of the user's.
TEST(BotFile, TheBuiltInBotIsTheShippedFileReadAsAnyBotIs) {
  const std::string text = ReadFile(Bots / "builtin.bot");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(std::string(BuiltinBot.Text), text) << "--bot-text prints the shipped file, byte for byte";
  const auto loaded = LoadBot((Bots / "builtin.bot").string());
  EXPECT_TRUE(SameBot(*loaded, BuiltinBot));
  ASSERT_EQ(loaded->Automata.size(), 2u);
  EXPECT_EQ(loaded->Automata[0].Name, "Монстр");
  EXPECT_EQ(loaded->Automata[0].States[2].Rules[0].Line, 21) << "rules remember their lines";
  EXPECT_EQ(loaded->Origin.Kind, TBotOrigin::File);
  EXPECT_EQ(loaded->Origin.Path, (Bots / "builtin.bot").string());
  EXPECT_EQ(BuiltinBot.Origin.Kind, TBotOrigin::Builtin);
  EXPECT_EQ(BuiltinBot.Origin.Path, "");
  for (const TAutomatonRules &a : BuiltinBot.Automata) {
    EXPECT_EQ(a.Line, 0);
    for (const TState &s : a.States) {
      EXPECT_EQ(s.Line, 0);
      for (const TRule &r : s.Rules) EXPECT_EQ(r.Line, 0);
    }
  }
  ASSERT_NE(BuiltinBot.Dispatch, nullptr) << "compiled for the runner once, as a bot file is";
  EXPECT_EQ(BuiltinBotShared().get(), &BuiltinBot);
  // A change the comparison must see.
  const std::string changed = text.substr(0, text.find("on e6 -> 0")) + "on e6 -> 1" +
                              text.substr(text.find("on e6 -> 0") + 10);
  EXPECT_FALSE(SameBot(*ParseBot(changed, "changed.bot"), BuiltinBot));
}

// Walks the folder itself, not its subfolders, and goes on after a failure, so one run names each
// bad file through the trace.
TEST(BotFile, EveryShippedBotReadsWithoutAnError) {
  int bots = 0;
  for (const auto &entry : std::filesystem::directory_iterator(Bots)) {
    if (entry.path().extension() != ".bot") continue;
    SCOPED_TRACE(entry.path().string());
    EXPECT_NO_THROW(LoadBot(entry.path().string()));
    ++bots;
  }
  // Guards against passing on nothing: with an empty folder the loop body would not run, and no
  // expectation in it could fail.
  EXPECT_GE(bots, 5) << "the built-in bot and a handful of others";
}

// The folder is a member, so it is set up before the test body and lasts until the body is done;
// the tests write their files under bare relative names.
class BotFileGame : public ::testing::Test {
 protected:
  TTestFolder folder_;
};

TEST_F(BotFileGame, TheBuiltInBotReadFromItsFilePlaysExactlyTheCompiledOne) {
  // One script serves both runs, so the lineup is the one input that differs between them.
  const TScript script = AggressiveScript(31, 12000);
  std::string logs[2], traces[2];
  for (int i = 0; i < 2; ++i) {
    TLineup lineup;
    // Run 0 keeps the default lineup and run 1 puts the loaded bot in slot 1, so index 0 of logs
    // and traces is the reference and index 1 the candidate.
    if (i == 1) lineup.Slot1 = LoadBot((Bots / "builtin.bot").string());
    {
      // The inner block ends the life of the log and the trace before the files are read back
      // below; read earlier, they might lack output still held in a buffer.
      TLogFile log("log" + std::to_string(i) + ".txt", true);
      TTraceWriter trace("trace" + std::to_string(i) + ".csv");
      RunHeadless(script, &log, &trace, lineup);
      // Close returns an error text, empty on success. It is called by hand because a destructor
      // could not report a failed write to the test.
      ASSERT_EQ(trace.Close(), "");
    }
    logs[i] = ReadFile("log" + std::to_string(i) + ".txt");
    traces[i] = ReadFile("trace" + std::to_string(i) + ".csv");
  }
  // Equality alone would also hold for two empty logs, so the reference must first show that much
  // happened.
  EXPECT_GT(logs[0].size(), 100000u) << "a busy game";
  // EXPECT_TRUE on == instead of EXPECT_EQ: on a mismatch gtest would otherwise print both
  // strings, each of them over 100000 characters or so.
  EXPECT_TRUE(logs[0] == logs[1]) << "log.txt byte for byte";
  EXPECT_TRUE(traces[0] == traces[1]) << "the trace row for row";
}

// A bot file of exactly the largest size (1 MiB): without a last line end,
// with CR LF ends and a byte-order mark, or of the shortest lines (a
// recording writes a "bot0" or "bot" line for each). The loader reads it,
// and a recording carrying it in both slots reads back as the same bots: the
// size is measured so that what a file holds always fits once recorded. One
// byte more is refused.
TEST_F(BotFileGame, ABotFileAtTheLimitIsReadRecordedAndReadBack) {
  // A bot of one automaton, then comment lines of `width` bytes each with its
  // line end, the last one cut to fill the file exactly.
  const auto bot = [](const std::string &start, size_t width, const std::string &end) {
    // The smallest useful bot, with `start` and the chosen line ends counted in the size. A
    // byte-order mark therefore uses up 3 of the bytes allowed.
    std::string text = start + "automaton A \"a\"" + end + "  state 0 \"s\"" + end + "    on e3 -> 0" + end;
    while (text.size() < MaxBotFileBytes) {
      const size_t room = MaxBotFileBytes - text.size();
      // A full line is '#', filler and line end, `width` bytes together, so width must be at least
      // 1 + end.size() or the subtraction wraps. With width 2 and LF the filler is empty and the
      // line is "#\n". Once room <= width, the rest becomes one line without an end: room 1 gives
      // "#", room 2 gives "#x". The strict > matters: a remainder of exactly `width` must also
      // take the last branch, or the text would close with a line end.
      text += room > width ? "#" + std::string(width - 1 - end.size(), 'x') + end : "#" + std::string(room - 1, 'x');
    }
    return text;
  };
  const struct {
    const char *Name;
    std::string Text;
  } cases[] = {
      {"long lines", bot("", 4000, "\n")},
      {"CR LF and a byte-order mark", bot("\xEF\xBB\xBF", 4000, "\r\n")},
      {"the shortest lines", bot("", 2, "\n")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(c.Text.size(), MaxBotFileBytes);
    ASSERT_NE(c.Text.back(), '\n') << "no last line end";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before LoadBot opens it. Binary mode keeps the bytes as they are; translated line
    // ends would change the size under test.
    std::ofstream("big.bot", std::ios::binary) << c.Text;
    const auto loaded = LoadBot("big.bot");
    TScript script;
    script.Seed = 3;
    script.Runs = {{5, KeyUp}};
    // From here the bots make the round trip: into the script, formatted as text, saved, loaded,
    // and rebuilt as a lineup. Both slots carry the same largest bot, which makes the recording as
    // big as two such bots require.
    CarryBots(script, TLineup{loaded, loaded});
    ASSERT_EQ(SaveOrFallback("game.txt", FormatScript(script)), "");
    const TLineup back = LineupOf(LoadScript("game.txt"), "game.txt");
    // Both slots are dereferenced next, so an empty one must end the test here.
    ASSERT_TRUE(back.Slot0 && back.Slot1);
    EXPECT_TRUE(SameBot(*back.Slot0, *loaded));
    EXPECT_TRUE(SameBot(*back.Slot1, *loaded));

    // Opening for output truncates, so this replaces the earlier file with MaxBotFileBytes + 1
    // bytes.
    std::ofstream("big.bot", std::ios::binary) << c.Text << "x";
    try {
      LoadBot("big.bot");
      ADD_FAILURE() << "one byte more accepted";
    } catch (const EBotError &e) {
      // The message has no line number, unlike the grammar errors, as the fault belongs to the
      // whole file. 1048576 is 1024 * 1024.
      EXPECT_EQ(std::string(e.what()), "big.bot: too large for a bot file (more than 1048576 bytes)");
    }
  }
}

// A message says what is wrong in words that fit the fault, and quotes what
// it quotes whole: lines ended by CR alone are not "no automaton"; a
// byte-order mark at the start is no part of a quoted word, and one anywhere
// else is said as such; a quoted text is cut between characters.
TEST(BotFile, MessagesSayTheFaultAndQuoteWholeCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"automaton A \"a\"\r  state 0 \"s\"\r",
       "b.bot:1: a CR without LF: lines ended by CR alone are not read (end them with LF or CR LF)"},
      {"automaton A \"a\"\n  state 0 \"s\"\r\r\n",
       "b.bot:2: a CR without LF: lines ended by CR alone are not read (end them with LF or CR LF)"},
      {"\xEF\xBB\xBF" "atomaton A \"a\"\n",
       "b.bot:1: 'atomaton' is no statement: a line starts with automaton, input, action, state or on (or a rule "
       "letter, as in 'a: on ...')"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "automaton A \"a\"\n",
       "b.bot:1: a byte-order mark (U+FEFF), which only the start of a file may hold"},
      {"automaton A \"a\" \"" + std::string(39, 'x') + "ЖЖ\"\n",
       "b.bot:1: \"" + std::string(39, 'x') + "...\" after the name, where the line should end"},
      {"automaton A \"a\" \"x\xEF\xBB\xBFy\"\n", "b.bot:1: \"x?y\" after the name, where the line should end"},
  };
  for (const auto &[text, error] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Refusal(text), error);
  }
}

TEST(BotFile, WhatAFileMayHold) {
  // A byte-order mark, CR LF line ends, comments (not inside quotes), tabs,
  // any indentation, rule letters, every source and primitive, e1024.
  const std::string text =
      "\xEF\xBB\xBF# a comment\r\n"
      "automaton Top_1 \"Верх #1\" # the name keeps its '#'\r\n"
      "\tinput x1 = Unhurt\r\n"
      "input x2 = EnemyInSight\n"
      "input x3 = EnemyNear\n"
      "input x4 = Reloaded\n"
      "input x5 = Turning\n"
      "input x6 = true\n"
      "input x8 = false\n"
      "action z1 = look-around, set-unhurt, clear-unhurt, steer\n"
      "action z16 = turn-left, turn-right, step, fire\n"
      "state 0 \"waits\" nests Inner entry start, z1\n"
      "  a: on e1, e2 [x1 and not x2 and x8] / z1, pass -> 1\n"
      "  on any / z16\n"
      "state 1 \"\"\n"
      "  z: on e0, e1024 -> 0\n"
      "automaton Inner \"Внутри\"\n"
      "  state 0 \"only\"\n";
  // Inner is named by a nests clause before its own automaton line, so a successful parse also
  // shows that references forward in the file are resolved.
  const auto bot = ParseBot(text, "b.bot");
  ASSERT_EQ(bot->Automata.size(), 2u);
  const TAutomatonRules &top = bot->Automata[0];
  EXPECT_EQ(top.Name, "Верх #1");
  // Inputs is indexed by the number in the name, with no shift: x6 is Inputs[6]. The text binds x6
  // and x8 but skips x7, which must stay Unbound rather than take its neighbour's source.
  EXPECT_EQ(top.Inputs[6], TSource::True);
  EXPECT_EQ(top.Inputs[7], TSource::Unbound);
  EXPECT_EQ(top.Actions[16].Count, 4);
  const TRule &a = top.States[0].Rules[0];
  EXPECT_EQ(a.Letter, 'a');
  EXPECT_TRUE(a.On.Has(1) && a.On.Has(2) && !a.On.Has(3));
  // The expected guard is built with the same X() terms the compiled tables use: `and` becomes &,
  // and `not x2` becomes X(2, false).
  EXPECT_EQ(a.Guard, X(1) & X(2, false) & X(8));
  EXPECT_EQ(a.Actions, (TRefs{z(1), Pass}));
  EXPECT_EQ(a.Next, 1);
  EXPECT_EQ(a.Line, 13);
  EXPECT_TRUE(top.States[0].Rules[1].On.Every);
  // Nests holds an index into Automata, not a title; Inner is the second automaton, so 1.
  EXPECT_EQ(top.States[0].Nests, 1);
  EXPECT_EQ(top.States[0].Entry, (TRefs{Start, z(1)}));
  EXPECT_TRUE(top.States[1].Rules[0].On.Has(TickEvent) && top.States[1].Rules[0].On.Has(0));
  EXPECT_EQ(bot->Text.substr(0, 11), "# a comment") << "the text is kept, without its byte-order mark";
}

TEST(BotFile, GuardsOfTermsJoinedByOrAndTheBlockedSourceAndTheTickInAList) {
  const auto bot = ParseBot(OneState("    on e1024, e5 [x1 and not x2 or x3 or not x1 and x8] -> 0\n",
                                     "  input x1 = Blocked\n  input x2 = true\n  input x3 = Unhurt\n"
                                     "  input x8 = EnemyNear\n"),
                            "b.bot");
  const TAutomatonRules &a = bot->Automata[0];
  EXPECT_EQ(a.Inputs[1], TSource::Blocked);
  const TRule &rule = a.States[0].Rules[0];
  EXPECT_TRUE(rule.On.Tick) << "the tick is kept when an event follows it";
  EXPECT_TRUE(rule.On.Has(TickEvent) && rule.On.Has(5) && !rule.On.Has(4) && !rule.On.Every);
  EXPECT_EQ(rule.Guard, (X(1) & X(2, false)) | X(3) | (X(1, false) & X(8)));
  ASSERT_EQ(rule.Guard.Count, 3);
  EXPECT_EQ(rule.Guard.Terms[2].Mask, 0x81);
  EXPECT_EQ(rule.Guard.Terms[2].Want, 0x80);
}

// A bot's tables say every entry action: two bots that differ in one are
// two bots (F5 tells them apart by this).
TEST(BotFile, BotsThatDifferOnlyInAnEntryActionAreNotTheSame) {
  const std::string more = "  action z1 = fire\n  action z2 = step\n";
  const auto a = ParseBot("automaton A \"a\"\n" + more + "  state 0 \"s\" entry z1\n", "a.bot");
  const auto b = ParseBot("automaton A \"a\"\n" + more + "  state 0 \"s\" entry z2\n", "b.bot");
  const auto c = ParseBot("automaton A \"a\"\n" + more + "  state 0 \"s\" entry z1\n", "c.bot");
  EXPECT_FALSE(SameBot(*a, *b));
  EXPECT_TRUE(SameBot(*a, *c));
}

TEST(BotFile, ARefusalNamesTheLineAndWhatIsWrongWithIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "b.bot:1: no automaton in the file (it needs at least an 'automaton TITLE \"NAME\"' line)"},
      {"atomaton A \"a\"\n",
       "b.bot:1: 'atomaton' is no statement: a line starts with automaton, input, action, state or on (or a rule "
       "letter, as in 'a: on ...')"},
      {"state 0 \"s\"\n", "b.bot:1: a 'state' line before any 'automaton' line"},
      {"automaton 9A \"a\"\n", "b.bot:1: '9A' is no title: a title is a letter, then letters, digits or _"},
      {"automaton A a\n",
       "b.bot:1: expected the name of automaton A in quotes (as its log lines show it), found 'a'"},
      {"automaton A \"a\" extra\n", "b.bot:1: 'extra' after the name, where the line should end"},
      {"automaton A \"ä\"\n  state 0 \"s\"\n",
       "b.bot:1: the name \"ä\" has a character that Windows-1251 cannot write (log.txt is Windows-1251)"},
      {"automaton A \"a\n", "b.bot:1: a text in quotes that does not end on its line"},
      {"automaton A \"a\"\nautomaton A \"b\"\n", "b.bot:1: automaton A has no state (it needs at least 'state 0 \"...\"')"},
      {OneState("") + "automaton A \"b\"\n", "b.bot:3: automaton A is defined twice (first at line 1)"},
      {"automaton A \"a\"\n  state 1 \"s\"\n",
       "b.bot:2: state 1 is out of order: the states of automaton A are numbered 0, 1, 2 ... in the order of "
       "their lines, and the next is state 0"},
      {OneState("    on e1 -> 9\n"), "b.bot:3: -> 9: automaton A has no state 9 (its only state is 0)"},
      {OneState("    on e1 / z4\n"), "b.bot:3: z4 is not bound in automaton A (no 'action z4 = ...' line)"},
      {OneState("    on e1 [x2] -> 0\n"), "b.bot:3: x2 is not bound in automaton A (no 'input x2 = ...' line)"},
      {OneState("    on e1 / pass\n"), "b.bot:3: pass in a rule of state 0, which nests no automaton"},
      {"automaton A \"a\"\n  state 0 \"s\" entry start\n",
       "b.bot:2: start in the entry of state 0, which nests no automaton"},
      {OneState("    on e11 -> 0\n"), "b.bot:3: e11 is no event: the events are e0 to e9 and e1024 (the tick)"},
      {OneState("    on e1, e1 -> 0\n"), "b.bot:3: e1 is listed twice"},
      {OneState("    on 5 U F\n"), "b.bot:3: expected an event (e0 to e9, e1024) or any, found '5'"},
      {OneState("    on e1 -> 0 / z1\n", "  action z1 = fire\n"), "b.bot:4: the actions '/ ...' come before '->'"},
      {OneState("    on e1 [x1 and x1] -> 0\n", "  input x1 = true\n"), "b.bot:4: x1 is tested twice in the guard"},
      {OneState("    on e1 [x1 or x2] -> 0\n", "  input x1 = true\n"),
       "b.bot:4: x2 is not bound in automaton A (no 'input x2 = ...' line)"},
      {OneState("    on e1 [x1 or] -> 0\n", "  input x1 = true\n"),
       "b.bot:4: expected an input xN or not xN, found ']'"},
      {OneState("    on e1 [x1 x2] -> 0\n", "  input x1 = true\n"),
       "b.bot:4: 'x1 x2': 'and' or 'or' is missing between 'x1' and 'x2'"},
      {OneState("    on e1 [x1 -> 0\n", "  input x1 = true\n"), "b.bot:4: expected ']', 'and' or 'or' in the guard, found '->'"},
      {OneState("    ab: on e1 -> 0\n"),
       "b.bot:3: 'ab:' is no rule letter: a rule letter is one letter, as in 'a: on e1 -> 2'"},
      {"automaton A \"a\"\n  on e1 -> 0\n",
       "b.bot:2: a rule before any state line of automaton A (a rule belongs to the state above it)"},
      {"automaton A \"a\"\n  input x9 = true\n", "b.bot:2: x9 is no input: inputs are x1 to x8"},
      {"automaton A \"a\"\n  input x1 = Unhrt\n",
       "b.bot:2: 'Unhrt' is no source: use Unhurt, EnemyInSight, EnemyNear, Reloaded, Turning, Blocked, true, "
       "false, EnemyLeft, EnemyRight, ClearShot, After N"},
      // The words with a number, and without one.
      {"automaton A \"a\"\n  input x1 = After 0\n", "b.bot:2: After 0: the number of ticks is 1 to 1000000"},
      {"automaton A \"a\"\n  input x1 = After 1000001\n", "b.bot:2: After 1000001: the number of ticks is 1 to 1000000"},
      {"automaton A \"a\"\n  input x1 = After 99999999999999999999999\n",
       "b.bot:2: After 99999999999999999999999: the number of ticks is 1 to 1000000"},
      {"automaton A \"a\"\n  input x1 = After\n",
       "b.bot:2: After needs its number of ticks: 'After N', N from 1 to 1000000"},
      {"automaton A \"a\"\n  input x1 = After 4x\n",
       "b.bot:2: expected the number of ticks after 'After' (decimal digits, 1 to 1000000), found '4x'"},
      {"automaton A \"a\"\n  input x1 = After -4\n",
       "b.bot:2: unexpected '-' (outside quotes a line holds words, numbers and = , [ ] / : ->)"},
      {"automaton A \"a\"\n  input x1 = After 4 5\n", "b.bot:2: '5' after After N, where the line should end"},
      {"automaton A \"a\"\n  input x1 = EnemyLeft 3\n",
       "b.bot:2: '3' after the source EnemyLeft, where the line should end (only After takes a number)"},
      {"automaton A \"a\"\n  input x1 = ClearShot now\n",
       "b.bot:2: 'now' after the source ClearShot, where the line should end (only After takes a number)"},
      {"automaton A \"a\"\n  input x1 = true\n  input x1 = false\n",
       "b.bot:3: x1 is bound twice in automaton A (first at line 2)"},
      {"automaton A \"a\"\n  action z17 = fire\n", "b.bot:2: z17 is no action: actions are z1 to z16"},
      {"automaton A \"a\"\n  action z1 = jump\n",
       "b.bot:2: 'jump' is no primitive: use look-around, set-unhurt, clear-unhurt, steer, turn-left, turn-right, "
       "step, fire"},
      {"automaton A \"a\"\n  action z1 = fire,\n",
       "b.bot:2: expected a primitive (look-around, set-unhurt, clear-unhurt, steer, turn-left, turn-right, step, "
       "fire), found the end of the line"},
      {"automaton A \"a\"\n  state 0 \"s\" nests A\n", "b.bot:2: automaton A cannot nest itself"},
      {"automaton A \"a\"\n  state 0 \"s\" nests B\n", "b.bot:2: nests B: there is no automaton B"},
      {"automaton A \"a\"\n  state 0 \"s\" nests B\n  state 1 \"t\" nests B\nautomaton B \"b\"\n  state 0 \"u\"\n",
       "b.bot:3: automaton B is nested twice: also in A state 0 (line 2)"},
      {OneState("") + "automaton B \"b\"\n  state 0 \"u\" nests A\n",
       "b.bot:4: automaton A is the top one (the first of the file), which gets the bot's events: it cannot be "
       "nested"},
      {OneState("") + "automaton B \"b\"\n  state 0 \"u\" nests C\nautomaton C \"c\"\n  state 0 \"v\" nests B\n",
       "b.bot:6: the automata nest each other in a cycle: B nests C nests B"},
      {"automaton A \"a\"\n  state 0 \"s\x01\"\n", "b.bot:2: the caption of state 0 holds a control character"},
      {std::string("automaton A \"a\"\n  state 0 \"s\0\"\n", 31), "b.bot:2: binary data (a NUL byte)"},
      {"automaton A \"a\xff\"\n", "b.bot:1: not UTF-8 text (a byte sequence that is no UTF-8 character)"},
      {"automaton A \"a\"\n  input x0 = true\n", "b.bot:2: x0 is no input: inputs are x1 to x8"},
      {OneState("    on e1 [x0] -> 0\n"), "b.bot:3: x0 is no input: inputs are x1 to x8"},
      {OneState("    on e10 -> 0\n"), "b.bot:3: e10 is no event: the events are e0 to e9 and e1024 (the tick)"},
      {OneState("    on e1 -> 1\n"), "b.bot:3: -> 1: automaton A has no state 1 (its only state is 0)"},
      {OneState("    on e1 [x1 and not x8] -> 0\n", "  input x1 = true\n"),
       "b.bot:4: x8 is not bound in automaton A (no 'input x8 = ...' line)"},
      {"automaton A \"a\"\n  action z1 = steer fire\n", "b.bot:2: 'steer fire': a comma is missing between 'steer' and 'fire'"},
      {OneState("    on e1 / z1 z2\n", "  action z1 = fire\n  action z2 = step\n"),
       "b.bot:5: 'z1 z2': a comma is missing between 'z1' and 'z2'"},
      {"automaton A \"a\"\n  state 0 \"s\" nests B entry pass start\n",
       "b.bot:2: 'pass start': a comma is missing between 'pass' and 'start'"},
      {OneState("    on e1 e2 -> 0\n"), "b.bot:3: 'e1 e2': a comma is missing between 'e1' and 'e2'"},
      {OneState("    on e1 [x1 or x1 or x1 or x1 or x1 or x1 or x1 or x1 or x1] -> 0\n", "  input x1 = true\n"),
       "b.bot:4: too many terms joined by 'or' in the guard (at most 8)"},
      {"# only comments\n# and one more\n",
       "b.bot:2: no automaton in the file (it needs at least an 'automaton TITLE \"NAME\"' line)"},
      {OneState("    on e1 -> -1\n"),
       "b.bot:3: unexpected '-' (outside quotes a line holds words, numbers and = , [ ] / : ->)"},
  };
  for (const auto &[text, error] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Refusal(text), error);
  }
}

TEST(BotFile, LimitsAreSaidAndHeldAtTheirEdges) {
  // A line of 4096 bytes (without its CR LF) is read; one more byte is refused.
  const std::string padding(4096 - std::string("    on any -> 0 #").size(), 'x');
  // The '#' turns the padding into a comment, so length is all that is tested. The start of the
  // line is 17 bytes, which leaves 4079 of padding; the CR and LF come on top of the 4096.
  EXPECT_EQ(Refusal(OneState("    on any -> 0 #" + padding + "\r\n")), "accepted");
  EXPECT_EQ(Refusal(OneState("    on any -> 0 #x" + padding + "\n")), "b.bot:3: line too long (more than 4096 bytes)");

  std::string automata;
  for (int a = 0; a < MaxAutomata; ++a) automata += "automaton A" + std::to_string(a) + " \"a\"\n  state 0 \"s\"\n";
  // The automata after the first are nested nowhere, and that is no error to the parser.
  EXPECT_EQ(Refusal(automata), "accepted");
  EXPECT_EQ(Refusal(automata + "automaton Z \"z\"\n"), "b.bot:17: too many automata (at most 8 in a bot)");

  std::string states = "automaton A \"a\"\n";
  for (int s = 0; s < MaxStates; ++s) states += "  state " + std::to_string(s) + " \"s\"\n";
  EXPECT_EQ(Refusal(states), "accepted");
  EXPECT_EQ(Refusal(states + "  state 16 \"s\"\n"), "b.bot:18: too many states in automaton A (at most 16)");

  std::string rules;
  for (int r = 0; r < MaxRules; ++r) rules += "    on e1\n";
  EXPECT_EQ(Refusal(OneState(rules)), "accepted");
  EXPECT_EQ(Refusal(OneState(rules + "    on e2\n")),
            "b.bot:35: too many rules in state 0 of automaton A (at most 32)");

  // Nine uses of a single bound action: the limit counts entries in the list, repeats included.
  EXPECT_EQ(Refusal(OneState("    on e1 / z1, z1, z1, z1, z1, z1, z1, z1, z1\n", "  action z1 = fire\n")),
            "b.bot:4: too many actions after '/' (at most 8)");
  EXPECT_EQ(Refusal("automaton A \"a\"\n  action z1 = fire, fire, fire, fire, fire, fire, fire, fire, fire\n"),
            "b.bot:2: too many primitives in z1 (at most 8)");
  // Calls ParseBot directly, with the text in memory and no file involved; just the type of the
  // error is checked.
  EXPECT_THROW(ParseBot(std::string(MaxBotFileBytes + 1, '#'), "big.bot"), EBotError);
}

// --check reads on after an error: every error of the file, by line, each
// with its reason; what follows a wrong line is read as its own.
TEST(BotFile, CheckSaysEveryErrorOfAFile) {
  const std::string text =
      "automaton A \"a\"\n"                  // 1
      "  action z1 = steer fire\n"            // 2: no comma
      "  input x9 = true\n"                   // 3: no such input
      "  state 0 \"s\" nests B\n"             // 4
      "    on e1 / z1 -> 3\n"                 // 5: no state 3
      "    on e10 -> 0\n"                      // 6: no event e10
      "  state 1 \"t\" entry z4\n"            // 7: z4 unbound
      "    on e2 [x2] -> 0\n"                 // 8: x2 unbound
      "automaton B \"ä\"\n"                   // 9: not Windows-1251, read on as B
      "  state 0 \"u\"\n"                     // 10
      "    on any / pass\n";                  // 11: B nests nothing
  const TBotCheck check = CheckBot(text, "b.bot");
  EXPECT_EQ(check.Texts(),
            (std::vector<std::string>{
                "b.bot:2: 'steer fire': a comma is missing between 'steer' and 'fire'",
                "b.bot:3: x9 is no input: inputs are x1 to x8",
                "b.bot:5: -> 3: automaton A has no state 3 (its states are 0 to 1)",
                "b.bot:6: e10 is no event: the events are e0 to e9 and e1024 (the tick)",
                "b.bot:7: z4 is not bound in automaton A (no 'action z4 = ...' line)",
                "b.bot:8: x2 is not bound in automaton A (no 'input x2 = ...' line)",
                "b.bot:9: the name \"ä\" has a character that Windows-1251 cannot write (log.txt is Windows-1251)",
                "b.bot:11: pass in a rule of state 0, which nests no automaton",
            }));
  EXPECT_FALSE(check.More);
  EXPECT_EQ(check.Bot, nullptr);
  // The loader stops at the first it finds.
  EXPECT_EQ(Refusal(text), check.Errors[0].Text());

  // A line the reader of text files refuses is one error among the others.
  const std::string nul("automaton A \"a\"\n  state 0 \"s\"\n    on e1\0 -> 0\n    on e11\n", 57);
  EXPECT_EQ(CheckBot(nul, "b.bot").Texts(),
            (std::vector<std::string>{"b.bot:3: binary data (a NUL byte)",
                                      "b.bot:4: e11 is no event: the events are e0 to e9 and e1024 (the tick)"}));

  // A good file: no error, the bot.
  const TBotCheck good = CheckBot(OneState("    on e1 -> 0\n"), "b.bot");
  EXPECT_TRUE(good.Errors.empty());
  ASSERT_NE(good.Bot, nullptr);
  EXPECT_EQ(good.Bot->Automata[0].Title, "A");

  // At most 20, and the check says there are more.
  std::string many = OneState("");
  for (int i = 0; i < 30; ++i) many += "    on e11\n";
  const TBotCheck full = CheckBot(many, "b.bot");
  ASSERT_EQ(full.Errors.size(), MaxReportedErrors);
  EXPECT_EQ(full.Errors.back().Text(), "b.bot:22: e11 is no event: the events are e0 to e9 and e1024 (the tick)");
  EXPECT_TRUE(full.More);
  EXPECT_EQ(CheckBotFile("missing.bot").Texts(),
            (std::vector<std::string>{"missing.bot: cannot open: No such file or directory"}));
}

// The bytes of its line that a diagnostic underlines (the text's lines are
// LF-ended; a byte-order mark is no part of the first).
std::string Underlined(std::string text, const TBotDiagnostic &d) {
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  size_t at = 0;
  for (size_t n = 1; n < d.Line; ++n) at = text.find('\n', at) + 1;
  const std::string line = text.substr(at, text.find('\n', at) - at);
  if (d.Column == 0 || d.EndColumn < d.Column || d.EndColumn > line.size() + 1) return "?";
  return line.substr(d.Column - 1, d.EndColumn - d.Column);
}

// Each error says where in its line it begins and ends, for an editor to
// underline: the word in question, the place where a word is missing (the
// end of the line: an empty span there), both words where a comma is
// missing; in bytes from 1, after a byte-order mark.
TEST(BotFile, EachErrorSaysWhereInItsLineItBeginsAndEnds) {
  const std::string text =
      "automaton A \"a\"\n"
      "  action z1 = steer fire\n"
      "  input x9 = true\n"
      "  state 0 \"s\" nests B\n"
      "    on e1 / z1 -> 3\n"
      "    on e10 -> 0\n"
      "  state 1 \"t\" entry z4\n"
      "    on e2 [x2] -> 0\n"
      "automaton B \"ä\"\n"
      "  state 0 \"u\"\n"
      "    on any / pass\n";
  const TBotCheck check = CheckBot(text, "b.bot");
  std::vector<std::string> marked;
  for (const TBotDiagnostic &d : check.Errors) {
    EXPECT_EQ(d.File, "b.bot");
    marked.push_back(Underlined(text, d));
  }
  EXPECT_EQ(marked, (std::vector<std::string>{"steer fire", "x9", "3", "e10", "z4", "x2", "\"ä\"", "pass"}));
  ASSERT_FALSE(check.Errors.empty());
  EXPECT_EQ(check.Errors[0],
            (TBotDiagnostic{"b.bot", 2, 15, 25, "'steer fire': a comma is missing between 'steer' and 'fire'"}));

  struct TCase {
    std::string Text;
    size_t Line;
    std::string Marked;  // "" with Column == EndColumn: a point
    size_t Column;
  };
  const std::string top = "automaton A \"a\"\n  state 0 \"s\"\n";
  const TCase cases[] = {
      {top + "    on e1 ->\n", 3, "", 13},                       // the next state is missing: the end of the line
      {top + "    on e1 -> 0 0\n", 3, "0", 16},                  // one word too many
      {top + "    on e1 [x1 -> 0\n", 3, "->", 15},               // no ']'
      {top + "  state 1 \"t\n", 3, "\"t", 11},                   // a quote that does not end: to the end of the line
      {top + "    on e1 -> 0 @ x\n", 3, "@", 16},                // a stray character
      {top + "    on e1 -> 0 \xD0\n", 3, "\xD0", 16},            // no UTF-8: the first byte that is no character
      {"\xEF\xBB\xBF" + top + "    on e2 [x5]\n", 3, "x5", 12},  // after a byte-order mark, as an editor counts
      {top + "  state 1 \"t\" nests Gone\n", 3, "Gone", 21},     // found only once the file is read
      {"automaton A \"a\"\n  state 0 \"s\" nests B\nautomaton B \"b\"\n  state 0 \"t\" nests A\n", 4, "A", 21},
      {top + "    a: on e1 -> 0\n    bc: on e2\n", 4, "bc:", 5},  // the letter and its colon
      {top + "    on e1\n    whatever x\n", 4, "whatever", 5},
      {"automaton A \"a\"\n", 1, "A", 11},   // no state: the title
      {"  state 0 \"s\"\n", 1, "state", 3},  // before any automaton: the statement's word
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    const TBotCheck one = CheckBot(c.Text, "c.bot");
    ASSERT_FALSE(one.Errors.empty());
    const TBotDiagnostic &d = one.Errors[0];
    EXPECT_EQ(d.Line, c.Line) << d.Text();
    EXPECT_EQ(d.Column, c.Column) << d.Text();
    EXPECT_EQ(Underlined(c.Text, d), c.Marked) << d.Text();
    // The loader refuses with the same diagnostic.
    try {
      ParseBot(c.Text, "c.bot");
      ADD_FAILURE() << "accepted";
    } catch (const EBotError &e) {
      EXPECT_EQ(e.Diagnostic, d);
      EXPECT_EQ(std::string(e.what()), d.Text());
    }
  }

  // A line the reader of text files refuses has its line but no place in it;
  // a file that cannot be read has neither.
  const std::string nul("automaton A \"a\"\n  state 0 \"s\"\n    on e1\0 -> 0\n", 44);
  EXPECT_EQ(CheckBot(nul, "b.bot").Errors,
            (std::vector<TBotDiagnostic>{{"b.bot", 3, 0, 0, "binary data (a NUL byte)"}}));
  EXPECT_EQ(CheckBotFile("missing.bot").Errors,
            (std::vector<TBotDiagnostic>{{"missing.bot", 0, 0, 0, "cannot open: No such file or directory"}}));
}

TEST(BotFile, ErrorsOfABotInsideAnotherFileNameThatFilesLines) {
  try {
    ParseBot("automaton A \"a\"\n  state 0 \"s\"\n    on e1 -> 4\n", "game.txt", {7, 8, 12});
    ADD_FAILURE() << "accepted";
  } catch (const EBotError &e) {
    EXPECT_EQ(std::string(e.what()), "game.txt:12: -> 4: automaton A has no state 4 (its only state is 0)");
    // The place is in the bot's own line, "    on e1 -> 4".
    EXPECT_EQ(e.Diagnostic.Line, 12u);
    EXPECT_EQ(e.Diagnostic.Column, 14u);
    EXPECT_EQ(e.Diagnostic.EndColumn, 15u);
  }
  // A bot of comments only names its last line.
  try {
    ParseBot("# a bot\n# to come\n", "game.txt", {7, 8});
    ADD_FAILURE() << "accepted";
  } catch (const EBotError &e) {
    EXPECT_EQ(std::string(e.what()),
              "game.txt:8: no automaton in the file (it needs at least an 'automaton TITLE \"NAME\"' line)");
  }
}

TEST(BotFile, MissingOrUnreadableFilesSaySo) {
  TTestFolder folder;
  // A folder with a bot's extension exists but cannot be read as a file, which must give a
  // different reason from a missing path.
  std::filesystem::create_directory("a-folder.bot");
  const std::pair<std::string, std::string> cases[] = {
      {"missing.bot", "missing.bot: cannot open: No such file or directory"},
      {"a-folder.bot", "a-folder.bot: cannot open: Is a directory"},
  };
  for (const auto &[path, error] : cases) {
    try {
      LoadBot(path);
      // Reached only when LoadBot returns without throwing; the path then tells which case it was.
      ADD_FAILURE() << path;
    } catch (const EBotError &e) {
      EXPECT_EQ(std::string(e.what()), error);
    }
  }
}

}  // namespace
