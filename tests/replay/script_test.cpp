/*
 * Feeds script texts to the parser and checks either the seed, runs and bot texts that come out or
 * the exact error message. The second half takes scripts through files: keys recorded in a game
 * history become a script, are formatted, saved and loaded again, and should give back the same
 * ticks. Saving reports its outcome as a string, empty on success, while parsing and loading throw
 * EScriptError, so the failure tests come in these two shapes. The file tests use relative paths,
 * so they depend on the current directory the fixture leaves them in.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>

#include "game_fixture.h"
#include "replay/history.h"
#include "replay/recorder.h"
#include "replay/script.h"
#include "test_files.h"

namespace {

// A script that must be accepted and what it parses to. Runs are given as they stand after
// merging, so there can be fewer of them than tick lines in Text: "2 U" and "3 U" in a row are
// expected as the single run {5, KeyUp}.
struct TGoodCase {
  const char *Name;
  std::string Text;
  uint32_t Seed;
  std::vector<TScriptRun> Runs;
};

// A script that must be refused. Text is a std::string rather than a C string because one case
// holds a NUL byte and others are built from repeated characters.
struct TBadCase {
  const char *Name;
  std::string Text;
  std::string Error;  // the whole message, "FILE:LINE: reason"
};

}  // namespace

// The accepted spellings differ in spacing, line ends, comments, key order and zero padding, yet
// the parsed form is the same plain seed and runs. Nothing of the spelling may show in the result:
// "FURL" gives the same mask as the keys in any other order, and "007 R" is a run of 7.
TEST(ScriptParser, GoodScripts) {
  const TGoodCase cases[] = {
      {"seed only", "seed 7\n", 7, {}},
      {"no final newline", "seed 7\n3 L", 7, {{3, KeyLeft}}},
      {"comments and blanks", "# a game\n\n  # indented comment\nseed 1\n\n2 -\n", 1, {{2, 0}}},
      {"any key order", "seed 1\n1 FURL\n", 1, {{1, KeyLeft | KeyRight | KeyUp | KeyFire}}},
      {"tabs and CR LF", "\tseed\t00042\r\n 5\tUF \r\n", 42, {{5, KeyUp | KeyFire}}},
      {"largest seed", "seed 4294967295\n", 4294967295u, {}},
      {"equal runs merge", "seed 0\n2 U\n3 U\n1 -\n", 0, {{5, KeyUp}, {1, 0}}},
      {"leading zeros in count", "seed 0\n007 R\n", 0, {{7, KeyRight}}},
      {"a byte-order mark, as Windows editors write it", "\xEF\xBB\xBFseed 3\r\n1 U\r\n", 3, {{1, KeyUp}}},
      {"CRs at the end of lines, trimmed as spaces are", "seed 3\r\r\n1 U\r\r", 3, {{1, KeyUp}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const TScript s = ParseScript(c.Text, "game.txt");
    EXPECT_EQ(s.Seed, c.Seed);
    EXPECT_EQ(s.Runs, c.Runs);
  }
}

// The messages are compared whole, so rewording one in the parser means changing it here too. The
// line named is the one where the fault shows: a script with no seed is reported at its last line,
// 2 for "# x\n\n", while a missing bot is reported at the 'versus' line that requires it.
TEST(ScriptParser, BadScriptsNameTheLine) {
  // Some texts are written with care for C++ itself. The byte-order mark is a literal of its own
  // because a following '3' or 'f' would be read as one more hex digit of the escape. The NUL case
  // passes its length, 12, since the constructor would otherwise stop at the NUL. The overlong bot
  // line has 4 + 4097 = 4101 bytes, one over its limit of 4100, which is higher than the 4096 of
  // other lines.
  const TBadCase cases[] = {
      {"empty file", "", "g.txt:1: no 'seed' line"},
      {"no seed", "# x\n\n", "g.txt:2: no 'seed' line"},
      {"tick before seed", "# x\n3 U\nseed 1\n", "g.txt:2: a tick line before the 'seed' line"},
      {"second seed", "seed 1\nseed 2\n", "g.txt:2: a second 'seed' line"},
      {"seed too large", "seed 4294967296\n", "g.txt:1: seed '4294967296' is too large (at most 4294967295)"},
      {"negative seed", "seed -1\n", "g.txt:1: bad seed '-1': decimal digits only"},
      {"seed without number", "seed\n", "g.txt:1: 'seed' without its number: expected 'seed N'"},
      {"two seeds on a line", "seed 1 2\n", "g.txt:1: 'seed' takes one number, found 2 words"},
      {"zero count", "seed 1\n0 U\n", "g.txt:2: count must be at least 1"},
      {"signed count", "seed 1\n+3 U\n", "g.txt:2: '+3' starts no line of a script: a line is 'seed N', 'COUNT KEYS' (as '30 UF'), a bot line or a comment starting with '#'"},
      {"huge count", "seed 1\n99999999999999999999999 U\n",
       "g.txt:2: count '99999999999999999999999' is too large (at most 1000000000)"},
      {"missing keys", "seed 1\n3\n", "g.txt:2: a count without its keys: expected 'COUNT KEYS', as '30 UF' or '30 -'"},
      {"keys apart", "seed 1\n5 U F\n",
       "g.txt:2: the keys of a tick line are one word, as '5 UF', found 2 words after the count"},
      {"unknown key", "seed 1\n3 D\n", "g.txt:2: bad keys 'D': use '-' or the letters L, R, U, F"},
      {"lower-case key", "seed 1\n3 u\n", "g.txt:2: bad keys 'u': use '-' or the letters L, R, U, F"},
      {"repeated key", "seed 1\n3 UU\n", "g.txt:2: bad keys 'UU': 'U' given twice"},
      {"word", "seed 1\nfire\n", "g.txt:2: 'fire' starts no line of a script: a line is 'seed N', 'COUNT KEYS' (as '30 UF'), a bot line or a comment starting with '#'"},
      {"a mark in the middle", "seed 1\n\xEF\xBB\xBF" "3 U\n", "g.txt:2: '?3' starts no line of a script: a line is 'seed N', 'COUNT KEYS' (as '30 UF'), a bot line or a comment starting with '#'"},
      {"bot before seed", "bot automaton A \"a\"\nseed 1\n",
       "g.txt:1: a 'bot' line before the 'seed' line (the bot comes after the seed)"},
      {"bot after ticks", "seed 1\n3 U\nbot0 automaton A \"a\"\n",
       "g.txt:3: a 'bot0' line after the tick lines (the bot comes before them)"},
      {"two bots without the first", "seed 1\nversus\nbot automaton A \"a\"\n3 -\n",
       "g.txt:2: a game of two bots ('versus') carries both of them, but the 'bot0' lines of the bot in slot 0 are "
       "missing"},
      {"two bots without the second", "seed 1\n# two bots\nversus\nbot0 automaton A \"a\"\n3 -\n",
       "g.txt:3: a game of two bots ('versus') carries both of them, but the 'bot' lines of the bot in slot 1 are "
       "missing"},
      {"versus before seed", "versus\nseed 1\n", "g.txt:1: a 'versus' line before the 'seed' line (it comes after the seed)"},
      {"versus twice", "seed 1\nversus\nversus\n", "g.txt:3: a second 'versus' line"},
      {"versus after ticks", "seed 1\n3 -\nversus\n",
       "g.txt:3: a 'versus' line after the tick lines (it comes before them)"},
      {"versus with a word", "seed 1\nversus a.bot\n", "g.txt:2: 'versus' takes nothing after it, found 1 word"},
      {"overlong bot line", "seed 1\nbot " + std::string(4097, '#') + "\n", "g.txt:2: line too long (more than 4100 bytes)"},
      {"NUL byte", std::string("seed 1\n3 U\0\n", 12), "g.txt:2: binary data (a NUL byte)"},
      {"overlong line", "seed 1\n" + std::string(5000, '1') + " U\n", "g.txt:2: line too long (more than 4096 bytes)"},
      {"lines ended by CR alone", "seed 1\r3 U\r",
       "g.txt:1: a CR without LF: lines ended by CR alone are not read (end them with LF or CR LF)"},
      {"a byte-order mark is never quoted", "\xEF\xBB\xBF" "fire\n",
       "g.txt:1: 'fire' starts no line of a script: a line is 'seed N', 'COUNT KEYS' (as '30 UF'), a bot line or a "
       "comment starting with '#'"},
      {"a word cut between characters", "seed 1\n" + std::string(31, 'x') + "ЖЖ U\n",
       "g.txt:2: '" + std::string(31, 'x') + "...' starts no line of a script: a line is 'seed N', 'COUNT KEYS' (as "
       "'30 UF'), a bot line or a comment starting with '#'"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      ParseScript(c.Text, "g.txt");
      // Reached when nothing was thrown. It records the failure without leaving the loop, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const EScriptError &e) {
      EXPECT_EQ(std::string(e.what()), c.Error);
    }
  }
}

// The word at the start of a line picks the slot: 'bot0' fills Bots[0] and 'bot' fills Bots[1].
// Both texts are gathered separately, and a script comment between them belongs to neither.
TEST(ScriptParser, BotLinesHoldTheBotsFileLineForLineAndReadBack) {
  const std::string text =
      "seed 5\n"
      "bot0 automaton A \"Альфа\"   # a comment of the bot\n"
      "bot0   state 0 \"s\"\n"
      "# a comment of the script between them\n"
      "bot\n"
      "bot\tautomaton B \"b\"\n"
      "bot  state 0 \"t\"\n"
      "3 U\n";
  const TScript s = ParseScript(text, "g.txt");
  // The optionals are dereferenced below, so the test has to stop here if either is empty.
  ASSERT_TRUE(s.Bots[0] && s.Bots[1]);
  EXPECT_EQ(s.Bots[0]->Text, "automaton A \"Альфа\"   # a comment of the bot\n  state 0 \"s\"\n");
  EXPECT_EQ(s.Bots[0]->Lines, (std::vector<size_t>{2, 3}));
  EXPECT_EQ(s.Bots[1]->Text, "\nautomaton B \"b\"\n state 0 \"t\"\n") << "one space or tab after the word is no part of the line";
  EXPECT_EQ(s.Bots[1]->Lines, (std::vector<size_t>{5, 6, 7}));
  EXPECT_EQ(s.Runs, (std::vector<TScriptRun>{{3, KeyUp}}));
  // Only the texts and runs are compared after the round trip, not Lines, since line numbers
  // belong to the text that was parsed.
  const TScript again = ParseScript(FormatScript(s), "again.txt");
  for (size_t slot = 0; slot < 2; ++slot) EXPECT_EQ(again.Bots[slot]->Text, s.Bots[slot]->Text) << slot;
  EXPECT_EQ(again.Runs, s.Runs);
  EXPECT_FALSE(ParseScript("seed 1\n1 U\n", "g.txt").Bots[1]) << "a script without bot lines has the usual players";
}

// Eleven runs of 10^9 ticks make 1.1 * 10^10, over the limit of 10^10 for a script, though each
// count is allowed by itself. The keys alternate so that neighbouring runs do not merge.
TEST(ScriptParser, TooManyTicksInAll) {
  std::string text = "seed 1\n";
  for (int i = 0; i < 11; ++i) text += "1000000000 " + std::string(i % 2 ? "U" : "-") + "\n";
  EXPECT_THROW(ParseScript(text, "g.txt"), EScriptError);
}

// Every limit at its edge: the largest line, run and script are accepted, one
// byte or one tick more is refused with its message.
TEST(ScriptParser, LimitsAtTheirExactBoundaries) {
  // A script whose second line, of n bytes before its end, is a zero-padded
  // count of 1 and its keys.
  auto script = [](size_t n, const char *end, const char *more) {
    std::string text = "seed 1\n";
    // The zeros fill what "1 U" leaves of the n bytes: for 4096 that is 4093 zeros. n must be at
    // least 3, or the unsigned subtraction wraps round.
    text.append(n - 3, '0').append("1 U").append(end).append(more);
    return text;
  };
  // The limit counts the bytes before the line end, so CR LF must not cost a byte, and a last line
  // without any end has the same limit.
  for (const char *end : {"\n", "\r\n", ""}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    const TScript s = ParseScript(script(4096, end, ""), "g.txt");
    EXPECT_EQ(s.Runs, (std::vector<TScriptRun>{{1, KeyUp}}));
    try {
      // With an empty end the "2 U" joins the long line instead of following it, making 4100
      // bytes, which is still refused with the same message.
      ParseScript(script(4097, end, "2 U\n"), "g.txt");
      ADD_FAILURE() << "a line of 4097 bytes accepted";
    } catch (const EScriptError &e) {
      EXPECT_EQ(std::string(e.what()), "g.txt:2: line too long (more than 4096 bytes)");
    }
  }

  EXPECT_EQ(ParseScript("seed 1\n1000000000 F\n", "g.txt").TickCount(), 1000000000u);
  try {
    ParseScript("seed 1\n1000000001 F\n", "g.txt");
    ADD_FAILURE() << "a run of 10^9 + 1 ticks accepted";
  } catch (const EScriptError &e) {
    EXPECT_EQ(std::string(e.what()), "g.txt:2: count '1000000001' is too large (at most 1000000000)");
  }

  std::string text = "seed 1\n";
  for (int i = 0; i < 10; ++i) text += "1000000000 " + std::string(i % 2 ? "U" : "-") + "\n";
  EXPECT_EQ(ParseScript(text, "g.txt").TickCount(), 10000000000u);
  try {
    ParseScript(text + "# one more\n1 U\n", "g.txt");
    ADD_FAILURE() << "10^10 + 1 ticks accepted";
  } catch (const EScriptError &e) {
    EXPECT_EQ(std::string(e.what()), "g.txt:13: the script runs more than 10000000000 ticks");
  }
}

class ScriptFiles : public TGameTest {};

// Errors in opening a file have the path and the system's reason but no line number, as no line
// has been read. A directory must be refused as such and not be taken for an empty script.
TEST_F(ScriptFiles, MissingFileAndDirectoryAreClearErrors) {
  std::filesystem::create_directory("dir");
  for (const auto &[path, error] : std::vector<std::pair<std::string, std::string>>{
           {"missing.txt", "missing.txt: cannot open: No such file or directory"},
           {"dir", "dir: cannot open: Is a directory"}}) {
    try {
      LoadScript(path);
      ADD_FAILURE() << path << " accepted";
    } catch (const EScriptError &e) {
      EXPECT_EQ(std::string(e.what()), error);
    }
  }
}

namespace {

// A game's recording is its history: the seed and the keys of every tick.
TScript Recording(uint32_t seed, std::initializer_list<unsigned> ticks) {
  TGameHistory history(seed);
  for (unsigned k : ticks) history.Record(k);
  return history.Script();
}

}  // namespace

// The seven ticks come back as five runs. A run ends when the whole set of keys changes, so
// holding Up and adding Fire starts a new one.
TEST_F(ScriptFiles, RecordedScriptReadsBackTheSameTicks) {
  const TScript recording = Recording(123456, {0, 0, KeyUp, KeyUp, KeyUp | KeyFire, 0, KeyLeft});
  // An empty string means the recording went where it was asked to go. Without that there would be
  // no game.txt to load, hence the assertion.
  ASSERT_EQ(SaveOrFallback("game.txt", FormatScript(recording)), "");
  const TScript back = LoadScript("game.txt");
  EXPECT_EQ(back.Seed, 123456u);
  const std::vector<TScriptRun> runs = {{2, 0}, {2, KeyUp}, {1, KeyUp | KeyFire}, {1, 0}, {1, KeyLeft}};
  EXPECT_EQ(back.Runs, runs);
  EXPECT_EQ(back.TickCount(), 7u);
}

TEST_F(ScriptFiles, FailedSaveLeavesTheOldFileAndSaysWhy) {
  // The temporary stream is destroyed at the end of this statement, which writes out and closes
  // the file before it is read below.
  std::ofstream("game.txt") << "seed 1\n";
  std::filesystem::create_directory("game.txt.dir");
  const std::string text = FormatScript(Recording(5, {KeyUp}));
  // A file in a missing folder: the folder is named.
  EXPECT_EQ(WriteFileSafely("no/such/folder/game.txt", text),
            "cannot create a file in no/such/folder: No such file or directory");
  EXPECT_EQ(LoadScript("game.txt").Seed, 1u);
  // A directory is never replaced; nothing is left behind.
  EXPECT_EQ(WriteFileSafely("game.txt.dir", text), "Is a directory");
  int files = 0;
  // Adds 1 for a regular file and 0 for a directory, so game.txt.dir is not counted. The expected
  // 1 holds only if the directory had no other files when the test began.
  for (auto &e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // game.txt alone, no temporary file
}

// When the recording cannot be saved where asked, it goes to a file of its
// own in $TMPDIR, and the message says where; when even that fails, it says so.
TEST_F(ScriptFiles, UnsavedRecordingGoesToAFallbackFile) {
  const std::string text = FormatScript(Recording(9, {KeyFire}));
  std::filesystem::create_directory("tmp");
  // Held in an optional so that the first TMPDIR setting can be ended and another made within the
  // same test.
  std::optional<TScopedEnv> tmp;
  tmp.emplace("TMPDIR", (std::filesystem::current_path() / "tmp").string());

  // The trailing slash makes the name that of a directory, so the save fails even though no
  // game.txt exists.
  const std::string told = SaveOrFallback("game.txt/", text);
  std::vector<std::filesystem::path> kept;
  for (auto &e : std::filesystem::directory_iterator("tmp")) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u);
  const std::string name = kept[0].filename().string();
  // The length is 17 for the prefix, 6 for the part that makes the name unique and 4 for ".txt",
  // 27 together.
  EXPECT_TRUE(name.starts_with("skirmo-recording-") && name.ends_with(".txt") && name.size() == 27) << name;
  EXPECT_EQ(told, "the recording was not saved to game.txt/: Is a directory; it is in " +
                      std::filesystem::absolute(kept[0]).string());
  const TScript back = LoadScript(kept[0].string());
  EXPECT_EQ(back.Seed, 9u);
  EXPECT_EQ(back.Runs, (std::vector<TScriptRun>{{1, KeyFire}}));

  tmp.reset();
  tmp.emplace("TMPDIR", "no/such/tmp");
  // Both places fail now, so the message gives both reasons in order. The second names the file
  // with its six X still in place, since no file was created to give them values.
  EXPECT_EQ(SaveOrFallback("game.txt/", text),
            "the recording was not saved to game.txt/: Is a directory; nor to a file of its own: cannot create "
            "no/such/tmp/skirmo-recording-XXXXXX.txt: No such file or directory; the recording is lost");

  // TMPDIR still points to the missing folder, which must not matter when the save itself
  // succeeds.
  EXPECT_EQ(SaveOrFallback("good.txt", text), "");
  EXPECT_EQ(LoadScript("good.txt").Runs, back.Runs);
}
