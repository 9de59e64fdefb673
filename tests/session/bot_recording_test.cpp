// A recording carries the bots that played it: one script line "bot TEXT"
// (slot 1) or "bot0 TEXT" (slot 0 of a game of two bots) per line of the bot
// file, right after the seed, so that the recording alone replays the game.
// A game of the built-in bot against the human player carries no bot lines,
// as every recording made before bots came from files.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "aggressive_script.h"
#include "bot/botfile.h"
#include "bot/builtin.h"
#include "game_fixture.h"
#include "game_state.h"
#include "replay/headless.h"
#include "replay/key_source.h"
#include "replay/lineup.h"
#include "replay/script.h"
#include "replay/trace.h"
#include "session/session.h"

namespace {

std::string DataPath(const std::string &name) { return SKIRMO_DATA_DIR "/bots/" + name; }

// The lines of a bot file, each behind the keyword, as the recording holds them.
std::string BotLines(const std::string &keyword, const std::string &text) {
  std::string out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out += keyword + (line.empty() ? "" : " " + line) + "\n";
  return out;
}

class BotRecording : public TGameTest {};

TEST_F(BotRecording, HoldsEachBotAsBotLinesAfterTheSeedAndReplaysTheGame) {
  const std::string hunter = ReadFile(DataPath("hunter.bot")), coward = ReadFile(DataPath("coward.bot"));
  ASSERT_FALSE(hunter.empty());
  const TScript keys = AggressiveScript(51, 700);
  struct TCase {
    const char *Name;
    TLineup Lineup;
    std::string BotLines;  // what follows the seed line
  } cases[] = {
      {"--bot", {nullptr, LoadBot(DataPath("hunter.bot"))}, BotLines("bot", hunter)},
      {"--versus", {LoadBot(DataPath("coward.bot")), LoadBot(DataPath("hunter.bot"))},
       "versus\n" + BotLines("bot0", coward) + BotLines("bot", hunter)},
      {"--versus with the built-in bot in slot 0", {BuiltinBotShared(), LoadBot(DataPath("hunter.bot"))},
       "versus\n" + BotLines("bot0", std::string(BuiltinBot.Text)) + BotLines("bot", hunter)},
      // A game of two bots carries both, so that neither can go missing unseen.
      {"--versus with the built-in bot in slot 1", {LoadBot(DataPath("coward.bot")), BuiltinBotShared()},
       "versus\n" + BotLines("bot0", coward) + BotLines("bot", std::string(BuiltinBot.Text))},
      {"the built-in bot", {}, ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TSession::TSetup setup;
    setup.Seed = 51;
    setup.Lineup = c.Lineup;
    TSession session(setup);
    TScriptPlayer player(keys);
    for (unsigned k; player.Next(k);) ASSERT_TRUE(session.PlayTick(k).Played);
    const std::string text = FormatScript(session.Recording());
    const std::string seed = "seed 51\n";
    const size_t at = text.find(seed);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(at + seed.size(), c.BotLines.size()), c.BotLines);
    // Then the keys, and nothing else.
    TScript keysOnly = session.Recording();
    keysOnly.Bots = {};
    keysOnly.Versus = false;
    const std::string keyLines = FormatScript(keysOnly).substr(at + seed.size());
    EXPECT_EQ(text.substr(at + seed.size() + c.BotLines.size()), keyLines);

    // Read back, the recording names the same bots and replays the game.
    const TScript read = ParseScript(text, "rec.txt");
    const TLineup lineup = LineupOf(read, "rec.txt");
    for (int slot : {0, 1}) {
      const auto &want = slot == 0 ? c.Lineup.Slot0 : c.Lineup.Slot1;
      const auto &got = slot == 0 ? lineup.Slot0 : lineup.Slot1;
      if (!want) {
        EXPECT_EQ(got, nullptr) << slot;
        continue;
      }
      ASSERT_NE(got, nullptr) << slot;
      EXPECT_TRUE(SameBot(*got, *want)) << slot;
      EXPECT_EQ(got->Text, want->Text) << slot;
    }
    {
      TTraceWriter trace("replayed.csv");
      RunHeadless(read, nullptr, &trace, lineup);
      ASSERT_EQ(trace.Close(), "");
    }
    std::string last;
    for (const std::string &row : TraceRows(session.Game(), 700)) last += row + "\n";
    const std::string replayed = ReadFile("replayed.csv");
    EXPECT_EQ(replayed.substr(replayed.find("\n700,") + 1), last) << "the recording replays the game";
  }
}

}  // namespace
