// The writer of bot files is the reader's inverse: every bot the reader
// accepts, written from its draft, reads back as the same tables; and what
// it writes is a bot file a person reads as such.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bot/botfile.h"
#include "bot/builtin.h"
#include "bot/draft.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// A text of n letters ж (two bytes each).
std::string Zhe(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += "ж";
  return text;
}

// The bot read from the text written from the draft of bot.
std::shared_ptr<const TBotRules> Rewritten(const TBotRules &bot, const std::vector<std::string> &comments = {}) {
  return ParseBot(BotTextOf(DraftOf(bot), comments), "rewritten.bot");
}

TEST(BotDraft, EveryBotTheReaderAcceptsReadsBackAsTheSameBot) {
  std::vector<fs::path> files;
  for (const char *folder : {"/bots", "/../tests/fuzz/bot_corpus"})
    for (const auto &e : fs::directory_iterator(SKIRMO_DATA_DIR + std::string(folder))) files.push_back(e.path());
  files.push_back(SKIRMO_DATA_DIR "/../tests/data/largest.bot");
  std::sort(files.begin(), files.end());
  size_t read = 0;
  for (const fs::path &file : files) {
    SCOPED_TRACE(file.string());
    std::shared_ptr<const TBotRules> bot;
    try {
      bot = LoadBot(file.string());
    } catch (const EBotError &) {
      continue;  // the corpus holds files the reader refuses
    }
    ++read;
    const auto again = Rewritten(*bot);
    EXPECT_TRUE(SameBot(*bot, *again));
    // Written again from the bot read back: the same text.
    EXPECT_EQ(BotTextOf(DraftOf(*again)), BotTextOf(DraftOf(*bot)));
  }
  EXPECT_EQ(read, 16u) << "the 8 shipped bots, the 7 good ones of the corpus and the largest";
  EXPECT_TRUE(SameBot(BuiltinBot, *Rewritten(BuiltinBot)));
}

// The built-in bot as the writer puts it: its own words, its letters, its
// nesting; comments first.
TEST(BotDraft, TheBuiltInBotIsWrittenInTheGrammarsOwnWords) {
  const std::string text = BotTextOf(DraftOf(BuiltinBot), {"evolved", "against builtin"});
  EXPECT_TRUE(text.starts_with("# evolved\n# against builtin\n\nautomaton Monster \"Монстр\"\n"
                               "  action z1 = look-around\n  action z2 = clear-unhurt\n  action z3 = set-unhurt\n"
                               "  state 0 \"waits\" entry z3\n    on e1 -> 1\n    on e2 / z2 -> 1\n"))
      << text;
  for (const char *line : {"  state 2 \"attacks\" nests Attack entry start\n    on any / pass\n",
                           "\nautomaton Attack \"Атака\"\n  input x1 = Unhurt\n  input x2 = false\n"
                           "  action z1 = steer, step\n  action z2 = fire\n",
                           "    b: on e0 [x1 and not x2] -> 2\n", "    d: on e5, e6, e7 -> 0\n",
                           "  state 3 \"attacks wounded\" entry z1, z2\n    a: on any [not x1] / z1, z2\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

// Comments that would break the file (line ends, control characters, bytes
// that are no UTF-8, a length past a line's limit) are written so that the
// file still reads, and says as much of them as it can.
TEST(BotDraft, CommentsNeverBreakTheFile) {
  const std::string longest(3 * MaxBotLine, 'w');
  const std::vector<std::string> comments = {"two\nlines", "a\rcarriage return, a tab\t and \x01", "not UTF-8: \xff\xfe",
                                             longest, Zhe(3000), ""};
  const std::string text = BotTextOf(DraftOf(BuiltinBot), comments);
  const TBotCheck check = CheckBot(text, "c.bot");
  EXPECT_TRUE(check.Errors.empty()) << (check.Errors.empty() ? "" : check.Errors[0].Text());
  ASSERT_TRUE(check.Bot);
  EXPECT_TRUE(SameBot(*check.Bot, BuiltinBot));
  EXPECT_TRUE(text.starts_with("# two\n# lines\n# a?carriage return, a tab? and ?\n# not UTF-8: ??\n# www")) << text;
  // Every w and every ж is there, over lines of at most 2000 bytes after "# ",
  // no letter cut in two.
  std::string ws, zhe;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    EXPECT_LE(line.size(), 2002u);
    if (line.starts_with("# w")) ws += line.substr(2);
    if (line.starts_with("# ж")) zhe += line.substr(2);
  }
  EXPECT_EQ(ws, longest);
  EXPECT_EQ(zhe, Zhe(3000));
}

}  // namespace
