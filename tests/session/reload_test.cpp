// Reloading the bots of a game while it is looked at: the game is played again
// from its start against the new bots to the latest tick played, whatever
// tick is shown, and the tick shown before is shown again, paused; no tick is
// dropped. The first tick at which it differs from the old game is the one
// found by playing both games on their own, tick by tick, also when it lies
// after the tick shown; afterwards everything (the game, going back, the
// timeline, the recording) is the new game's, exactly as a fresh game of the
// new bots. A bot file that now has an error changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "aggressive_script.h"
#include "bot/botfile.h"
#include "bot/builtin.h"
#include "game/frame.h"
#include "game/start.h"
#include "game_fixture.h"
#include "game_state.h"
#include "replay/key_source.h"
#include "replay/lineup.h"
#include "replay/script.h"
#include "session/session.h"

namespace {

using TRows = std::vector<std::string>;

std::shared_ptr<const TBotRules> DataBot(const std::string &name) {
  return LoadBot(SKIRMO_DATA_DIR "/bots/" + name);
}

// The keys of every tick of a script, from tick 1.
std::vector<unsigned> KeysOf(const TScript &script) {
  std::vector<unsigned> keys;
  TScriptPlayer player(script);
  for (unsigned k; player.Next(k);) keys.push_back(k);
  return keys;
}

TSession::TSetup SessionSetup(uint32_t seed, const TLineup &lineup, TLogSink *log = nullptr, uint64_t every = 7) {
  TSession::TSetup setup;
  setup.Seed = seed;
  setup.Lineup = lineup;
  setup.Log = log;
  setup.Every = every;
  return setup;
}

// The timeline in words, up to tick t.
std::vector<std::string> TimelineTexts(const TSession &session, uint64_t t) {
  std::vector<std::string> texts;
  const TTimeline &timeline = session.Timeline();
  for (size_t i = 0; i < timeline.Size() && timeline[i].Tick <= t; ++i)
    texts.push_back(TTimeline::Text(session.Game(), timeline[i]));
  return texts;
}

// One CSV field of a trace row (the rows of these games hold no quoted field).
std::string Column(const std::string &row, int n) {
  std::istringstream in(row);
  std::string field;
  for (int i = 0; i <= n; ++i) std::getline(in, field, ',');
  return field;
}

// Two games of the same seed and keys with two lineups, played on their own
// tick by tick: the first tick at which a trace row differs, with the rows
// of both games then.
struct TFirstDifference {
  std::optional<uint64_t> Tick;
  TRows Old, New;
};
TFirstDifference FirstDifference(uint32_t seed, const TLineup &old, const TLineup &now,
                                 const std::vector<unsigned> &keys) {
  TGame a, b;
  StartGame(a, seed, old);
  StartGame(b, seed, now);
  TFirstDifference d;
  for (uint64_t t = 0;; ++t) {
    // Everything the objects say of themselves, a bot's memory included.
    if (FactValues(a) != FactValues(b)) {
      d.Tick = t;
      d.Old = TraceRows(a, t);
      d.New = TraceRows(b, t);
      return d;
    }
    if (t == keys.size()) return d;
    PlayTick(a, keys[t], {});
    PlayTick(b, keys[t], {});
  }
}

class Reload : public TGameTest {
 protected:
  // Plays the keys from tick `from` + 1 on, keeping the state after each.
  void Play(TSession &session, const std::vector<unsigned> &keys, uint64_t from, uint64_t to,
            std::map<uint64_t, TRows> *states = nullptr) {
    if (states) (*states)[session.Shown()] = GameState(session.Game(), session.Shown());
    for (uint64_t t = from; t < to; ++t) {
      ASSERT_TRUE(session.PlayTick(keys[t]).Played);
      if (states) (*states)[t + 1] = GameState(session.Game(), t + 1);
    }
  }
  static TRows StateOf(const TSession &session) { return GameState(session.Game(), session.Shown()); }

  // A bot file in the test's folder.
  static void WriteBot(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
  }
};

// The same bots, whether the very same tables or the built-in bot read from
// its file: nothing differs, the game shown, going back and playing on are
// exactly the game as played, the timeline is as it was, and nothing reaches
// the log.
TEST_F(Reload, TheSameBotGivesExactlyTheSameGame) {
  const std::vector<unsigned> keys = KeysOf(AggressiveScript(31, 1200));
  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "the built-in bot read from its file" : "the very same bot");
    TSession session(SessionSetup(31, {}, &log_));
    std::map<uint64_t, TRows> played;
    Play(session, keys, 0, 1200, &played);
    session.Show(900);
    const std::vector<std::string> timeline = TimelineTexts(session, 1200);
    ASSERT_GT(timeline.size(), 20u) << "a busy game";
    const std::vector<std::string> memo = memo_.Lines();
    const std::string log = LogBytes();

    const TLineup same = fromFile ? TLineup{nullptr, DataBot("builtin.bot")} : session.Lineup();
    const TSession::TReload r = session.Reload(same);
    EXPECT_EQ(r.Error, "");
    EXPECT_EQ(r.Tick, 1200u) << "played to the latest tick";
    EXPECT_EQ(r.Shown, 900u);
    EXPECT_FALSE(r.FirstDifference.has_value()) << *r.FirstDifference << ": " << r.Difference;
    EXPECT_EQ(r.Difference, "");
    EXPECT_TRUE(session.Paused());
    EXPECT_EQ(session.Shown(), 900u);
    EXPECT_EQ(session.Latest(), 1200u) << "no tick is dropped";
    EXPECT_EQ(StateOf(session), played[900]);
    EXPECT_EQ(TimelineTexts(session, 1200), timeline);
    EXPECT_EQ(session.Timeline().Size(), timeline.size());
    EXPECT_EQ(memo_.Lines(), memo) << "played again quietly";
    EXPECT_TRUE(LogBytes() == log) << "log.txt changed";

    for (uint64_t t : {0, 1, 6, 7, 450, 899, 900, 901, 1199, 1200}) {
      session.Show(t);
      EXPECT_EQ(StateOf(session), played[t]) << "tick " << t;
    }
    // On from tick 900 with the keys played before: the same game again.
    session.Show(900);
    std::map<uint64_t, TRows> again;
    Play(session, keys, 900, 1200, &again);
    for (uint64_t t : {901, 1000, 1200}) EXPECT_EQ(again[t], played[t]) << "tick " << t;
  }
}

// Another bot: the first difference is where a trace row of the two games,
// each played on its own, first differs (the hunter holds the fire that the
// built-in bot opens, the sniper stays where the built-in bot walks), whether
// the tick shown is before it, at it or after it. Difference names each object
// that differs, with its values.
TEST_F(Reload, AnotherBotFindsTheFirstTickAtWhichTheGamesDiffer) {
  constexpr uint32_t Seed = 32;
  const std::vector<unsigned> keys = KeysOf(AggressiveScript(Seed, 1500));
  const TLineup builtin{};
  for (const char *file : {"hunter.bot", "sniper.bot"}) {
    const TLineup other{nullptr, DataBot(file)};
    const TFirstDifference expected = FirstDifference(Seed, builtin, other, keys);
    ASSERT_TRUE(expected.Tick.has_value()) << file;
    const uint64_t first = *expected.Tick;
    ASSERT_GT(first, 1u);
    ASSERT_LT(first, 1200u);
    // The rows by slot.
    std::map<std::string, std::string> was, now;
    for (const std::string &row : expected.Old) was[Column(row, 1)] = row;
    for (const std::string &row : expected.New) now[Column(row, 1)] = row;

    for (const uint64_t at : {uint64_t{0}, first - 1, first, uint64_t{1200}, uint64_t{1500}}) {
      SCOPED_TRACE(std::string(file) + " reloaded at tick " + std::to_string(at) + ", first difference " +
                   std::to_string(first));
      TSession session(SessionSetup(Seed, builtin));
      Play(session, keys, 0, 1500);
      session.Show(at);
      const TSession::TReload r = session.Reload(other);
      EXPECT_EQ(r.Error, "");
      EXPECT_EQ(r.Tick, 1500u);
      EXPECT_EQ(r.Shown, at);
      EXPECT_EQ(session.Shown(), at);
      EXPECT_EQ(session.Latest(), 1500u);
      ASSERT_TRUE(r.FirstDifference.has_value());
      EXPECT_EQ(*r.FirstDifference, first);
      // "NAME: x NEW instead of OLD, ...", "NAME only in the old game": the
      // exact values as the trace has them, and in two decimals for people.
      const auto says = [&r](const std::string &exact, const std::string &rounded) {
        EXPECT_NE(r.ExactDifference.find(exact), std::string::npos) << "'" << exact << "' in: " << r.ExactDifference;
        EXPECT_NE(r.Difference.find(rounded), std::string::npos) << "'" << rounded << "' in: " << r.Difference;
      };
      const auto twoDecimals = [](const std::string &value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", std::stod(value));
        return std::string(text);
      };
      const char *facts[] = {"x", "y", "heading", "lives", "reload count", "turn count"};
      for (const auto &[slot, row] : was)
        if (!now.count(slot)) says(Column(row, 3) + " only in the old game", Column(row, 3) + " only in the old game");
      for (const auto &[slot, row] : now) {
        if (!was.count(slot)) {
          says(Column(row, 3) + " only in the new game", Column(row, 3) + " only in the new game");
        } else if (was[slot] != row) {
          says(Column(row, 3) + ": ", Column(row, 3) + ": ");
          for (int c = 4; c <= 9; ++c) {
            const std::string a = Column(was[slot], c), b = Column(row, c);
            if (a == b) continue;
            const std::string fact = std::string(facts[c - 4]) + " ";
            says(fact + b + " instead of " + a,
                 c <= 5 ? fact + twoDecimals(b) + " instead of " + twoDecimals(a) : fact + b + " instead of " + a);
          }
        }
      }
    }
  }
}

// The built-in bot's file with one line changed.
std::string BuiltinChanged(const std::string &from, const std::string &to) {
  std::string text = ReadFile(SKIRMO_DATA_DIR "/bots/builtin.bot");
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << "once: " << from;
  return text.replace(at, from.size(), to);
}

// The line of a text (from 1) that holds these words.
int LineHolding(const std::string &text, const std::string &words) {
  const size_t at = text.find(words);
  EXPECT_NE(at, std::string::npos) << words;
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// F5 says why the games part: the bot, the tick, the rule that ran otherwise
// (its line in the file and its text, for the old bot's file too) and what
// differed, positions in two decimals and to the last bit. A bot that differs
// only in its memory (when wounded while looking around it no longer clears
// Unhurt) is found at the very tick it is wounded, though no position, heading,
// count or state differs then; one whose step is gone from its attack is found
// at its first attack, by the entry of the state it attacks in.
TEST_F(Reload, TheFirstDifferenceSaysWhichRuleRanOtherwiseAndWhatDiffered) {
  const std::string builtin = ReadFile(SKIRMO_DATA_DIR "/bots/builtin.bot");
  const auto old = ParseBot(builtin, "builtin.bot");
  struct TCase {
    const char *Name;
    uint32_t Seed;
    std::string From, To;
    std::optional<uint64_t> Tick;  // where it is known to part
  } cases[] = {
      {"memory only", 8, "entry z1\n    on e2 / z2\n", "entry z1\n    on e2\n", 741},
      {"an action", 21, "action z1 = steer, step", "action z1 = steer", std::nullopt},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string text = BuiltinChanged(c.From, c.To);
    const auto now = ParseBot(text, "my.bot");
    const std::vector<unsigned> keys = KeysOf(AggressiveScript(c.Seed, 2000));
    const TFirstDifference expected = FirstDifference(c.Seed, {nullptr, old}, {nullptr, now}, keys);
    ASSERT_TRUE(expected.Tick.has_value());
    if (c.Tick) {
      EXPECT_EQ(*expected.Tick, *c.Tick);
    }
    TSession session(SessionSetup(c.Seed, {nullptr, old}));
    Play(session, keys, 0, 2000);
    session.Show(100);
    const TSession::TReload r = session.Reload({nullptr, now});
    ASSERT_TRUE(r.FirstDifference.has_value());
    EXPECT_EQ(*r.FirstDifference, *expected.Tick);
    EXPECT_EQ(session.Shown(), 100u);
    if (c.Tick) {
      // Nothing a trace shows differs: the memory alone.
      EXPECT_EQ(expected.Old, expected.New);
      EXPECT_EQ(r.Difference, "Бот0: Unhurt true instead of false");
      EXPECT_EQ(r.ExactDifference, r.Difference);
      const int line = LineHolding(builtin, "entry z1\n    on e2 / z2\n") + 1;
      EXPECT_EQ(r.Cause, "Бот0 ran line " + std::to_string(line) + ": on e2 instead of line " + std::to_string(line) +
                             ": on e2 / z2");
      continue;
    }
    // The bot stands where it would have stepped: x and y in two decimals.
    ASSERT_EQ(expected.Old.size(), expected.New.size());
    std::string x, y, exactX, exactY;
    for (size_t i = 0; i < expected.Old.size(); ++i)
      if (Column(expected.Old[i], 3) == "Бот0") {
        const auto two = [](const std::string &v) {
          char out[64];
          std::snprintf(out, sizeof out, "%.2f", std::stod(v));
          return std::string(out);
        };
        const std::string &a = expected.Old[i], &b = expected.New[i];
        EXPECT_EQ(Column(a, 6), Column(b, 6)) << "the heading is the same";
        exactX = "x " + Column(b, 4) + " instead of " + Column(a, 4);
        exactY = "y " + Column(b, 5) + " instead of " + Column(a, 5);
        x = "x " + two(Column(b, 4)) + " instead of " + two(Column(a, 4));
        y = "y " + two(Column(b, 5)) + " instead of " + two(Column(a, 5));
      }
    EXPECT_EQ(r.Difference, "Бот0: " + x + ", " + y);
    EXPECT_EQ(r.ExactDifference, "Бот0: " + exactX + ", " + exactY);
    const int line = LineHolding(builtin, "state 2 \"attacks unhurt\" entry z1, z2");
    EXPECT_EQ(r.Cause, "Бот0 ran line " + std::to_string(line) + ": state 2 \"attacks unhurt\" entry z1, z2 instead of line " +
                           std::to_string(line) + ": state 2 \"attacks unhurt\" entry z1, z2 (z1 = steer instead of steer, step)");
  }
}

// The built-in bot compiled in has no file: its rules are named by their
// automaton, state and text.
TEST_F(Reload, ARuleOfTheBuiltInBotIsNamedByItsPlace) {
  const std::string text = BuiltinChanged("entry z1\n    on e2 / z2\n", "entry z1\n    on e2\n");
  const std::vector<unsigned> keys = KeysOf(AggressiveScript(8, 800));
  TSession session(SessionSetup(8, {}));
  Play(session, keys, 0, 800);
  const TSession::TReload r = session.Reload({nullptr, ParseBot(text, "my.bot")});
  ASSERT_EQ(r.FirstDifference, uint64_t{741});
  const int line = LineHolding(text, "entry z1\n    on e2\n") + 1;
  EXPECT_EQ(r.Cause, "Бот0 ran line " + std::to_string(line) + ": on e2 instead of Monster state 1: on e2 / z2");
  // And back: the compiled bot's rule is the one of the new game.
  const TSession::TReload back = session.Reload({});
  EXPECT_EQ(back.Cause, "Бот0 ran Monster state 1: on e2 / z2 instead of line " + std::to_string(line) + ": on e2");
}

// After the reload the session is the new game's through and through: a
// fresh session of the new bot with the same keys has the same game, the
// same timeline, the same states at every tick gone back to (also after the
// one shown, which are all kept), and a recording that carries the new bot.
// Playing on from the tick shown then branches there, as any P does.
TEST_F(Reload, AfterwardsEverythingIsTheNewGames) {
  constexpr uint32_t Seed = 33;
  const std::vector<unsigned> keys = KeysOf(AggressiveScript(Seed, 1500));
  const auto hunter = DataBot("hunter.bot");
  TSession fresh(SessionSetup(Seed, {nullptr, hunter}));
  std::map<uint64_t, TRows> freshStates;
  Play(fresh, keys, 0, 1500, &freshStates);

  TSession session(SessionSetup(Seed, {}));
  std::map<uint64_t, TRows> old;
  Play(session, keys, 0, 1500, &old);
  session.Show(1000);
  const TSession::TReload r = session.Reload({nullptr, hunter});
  ASSERT_EQ(r.Error, "");
  ASSERT_TRUE(r.FirstDifference.has_value());

  EXPECT_TRUE(session.Paused());
  EXPECT_EQ(session.Shown(), 1000u);
  EXPECT_EQ(session.Latest(), 1500u);
  EXPECT_EQ(session.History().Ticks(), 1500u);
  EXPECT_EQ(session.Lineup().Slot1, hunter);
  EXPECT_EQ(StateOf(session), freshStates[1000]);
  EXPECT_EQ(TimelineTexts(session, 1500), TimelineTexts(fresh, 1500));
  EXPECT_EQ(session.Timeline().Size(), fresh.Timeline().Size());
  EXPECT_EQ(session.Snapshots(), fresh.Snapshots());
  const TScript recording = session.Recording();
  ASSERT_TRUE(recording.Bots[1].has_value());
  EXPECT_EQ(recording.Bots[1]->Text, hunter->Text);
  EXPECT_FALSE(recording.Bots[0].has_value());
  EXPECT_EQ(KeysOf(recording), keys);

  // Going back gives the new game's ticks, also those with a snapshot (one
  // every 7 ticks), those of the old game's differences and those after the
  // tick shown.
  for (uint64_t t : {uint64_t{0}, *r.FirstDifference, *r.FirstDifference + 1, uint64_t{700}, uint64_t{994},
                     uint64_t{999}, uint64_t{1000}, uint64_t{1001}, uint64_t{1499}, uint64_t{1500}, uint64_t{1000}}) {
    session.Show(t);
    EXPECT_EQ(StateOf(session), freshStates[t]) << "tick " << t;
  }
  // Played on from the tick shown, the game branches there and the new bot
  // plays.
  ASSERT_TRUE(session.Resume());
  EXPECT_EQ(session.Latest(), 1000u) << "P branches at the tick shown";
  session.Pause();
  fresh.Show(1000);
  Play(session, keys, 1000, 1010);
  Play(fresh, keys, 1000, 1010);
  EXPECT_EQ(StateOf(session), StateOf(fresh));
  EXPECT_EQ(TimelineTexts(session, 1010), TimelineTexts(fresh, 1010));

  // And back to the old bot: the old game again, differing at the same tick.
  const TSession::TReload back = session.Reload({});
  EXPECT_EQ(back.FirstDifference, r.FirstDifference);
  EXPECT_EQ(StateOf(session), old[1010]);
  EXPECT_FALSE(session.Recording().Bots[1].has_value()) << "the built-in bot is carried by no bot line";
}

// After stepping back and playing on from there (a branch: new ticks with
// other keys), the same bot gives the same game again: the fingerprints are
// those of the game as played now, on both sides of the branch.
TEST_F(Reload, AfterABranchTheSameBotStillGivesTheSameGame) {
  const std::vector<unsigned> keys = KeysOf(AggressiveScript(36, 900)), other = KeysOf(AggressiveScript(37, 400));
  for (const uint64_t back : {uint64_t{600}, uint64_t{0}}) {
    SCOPED_TRACE("back to " + std::to_string(back));
    TSession session(SessionSetup(36, {nullptr, DataBot("builtin.bot")}));
    Play(session, keys, 0, 900);
    session.Pause();
    for (uint64_t t = 900; t > back; --t) session.StepBack();
    ASSERT_EQ(session.Shown(), back);
    Play(session, other, 0, 400);
    ASSERT_EQ(session.Latest(), back + 400);
    session.Show(back + 100);
    const TSession::TReload r = session.Reload({nullptr, DataBot("builtin.bot")});
    EXPECT_EQ(r.Error, "");
    EXPECT_EQ(r.Tick, back + 400);
    EXPECT_FALSE(r.FirstDifference.has_value()) << *r.FirstDifference << ": " << r.Difference;
  }
}

// TSession::Reload() reads the files again, those of either slot; a file that
// now has an error (or is gone) changes nothing and says what and where.
TEST_F(Reload, FromTheFilesAndAFileWithAnErrorChangesNothing) {
  const std::string hunterText = ReadFile(SKIRMO_DATA_DIR "/bots/hunter.bot");
  const std::string cowardText = ReadFile(SKIRMO_DATA_DIR "/bots/coward.bot");
  const std::string broken = cowardText + "    on e1 -> 9\n";
  const size_t brokenLine = static_cast<size_t>(std::count(broken.begin(), broken.end(), '\n'));
  const std::vector<unsigned> keys = KeysOf(AggressiveScript(34, 600));
  for (const int slot : {1, 0}) {
    SCOPED_TRACE(slot == 1 ? "the bot against the human player" : "the bot in slot 0 against the built-in one");
    WriteBot("my.bot", hunterText);
    TLineup lineup;
    (slot == 1 ? lineup.Slot1 : lineup.Slot0) = LoadBot("my.bot");
    if (slot == 0) lineup.Slot1 = BuiltinBotShared();
    TSession session(SessionSetup(34, lineup, &log_));
    Play(session, keys, 0, 500);
    ASSERT_FALSE(session.Paused());

    // Changed into another bot: read again, played to the tick shown, paused.
    WriteBot("my.bot", cowardText);
    const TSession::TReload r = session.Reload();
    EXPECT_EQ(r.Error, "");
    EXPECT_TRUE(session.Paused());
    EXPECT_EQ(r.Files, std::vector<std::string>{"my.bot"});
    EXPECT_EQ(r.Tick, 500u);
    const auto &now = slot == 1 ? session.Lineup().Slot1 : session.Lineup().Slot0;
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->Text, cowardText);
    EXPECT_EQ(now->Origin.Path, "my.bot");
    TLineup coward = lineup;
    (slot == 1 ? coward.Slot1 : coward.Slot0) = now;
    TSession fresh(SessionSetup(34, coward));
    Play(fresh, keys, 0, 500);
    EXPECT_EQ(StateOf(session), StateOf(fresh));

    // Broken, or gone: refused, and the coward keeps playing.
    const std::string recording = FormatScript(session.Recording());
    const TRows state = StateOf(session);
    const size_t entries = session.Timeline().Size();
    const std::vector<std::string> memo = memo_.Lines();
    session.Show(300);
    const std::pair<std::string, std::string> cases[] = {
        {broken, "my.bot:" + std::to_string(brokenLine) +
                     ": -> 9: automaton Attack has no state 9 (its only state is 0)"},
        {"", "my.bot: cannot open: No such file or directory"},
    };
    for (const auto &[text, error] : cases) {
      if (text.empty())
        std::filesystem::remove("my.bot");
      else
        WriteBot("my.bot", text);
      const TSession::TReload refused = session.Reload();
      EXPECT_EQ(refused.Error, error);
      EXPECT_FALSE(refused.FirstDifference.has_value());
      EXPECT_EQ(session.Shown(), 300u);
      EXPECT_EQ(session.Latest(), 500u) << "no tick dropped";
      EXPECT_EQ(session.Lineup().Slot0, slot == 0 ? now : lineup.Slot0);
      EXPECT_EQ(session.Lineup().Slot1, slot == 1 ? now : lineup.Slot1);
      EXPECT_EQ(FormatScript(session.Recording()), recording);
      EXPECT_EQ(session.Timeline().Size(), entries);
      session.Show(500);
      EXPECT_EQ(StateOf(session), state);
      session.Show(300);
    }
    EXPECT_EQ(memo_.Lines(), memo) << "nothing said in the log";
  }
}

TEST_F(Reload, WithOnlyTheBuiltInBotSaysThatNoBotCameFromAFile) {
  for (const TLineup &lineup : {TLineup{}, TLineup{BuiltinBotShared(), BuiltinBotShared()}}) {
    SCOPED_TRACE(lineup.Versus() ? "bot against bot" : "against the human player");
    TSession session(SessionSetup(35, lineup));
    Play(session, KeysOf(AggressiveScript(35, 200)), 0, 200);
    const TRows state = StateOf(session);
    const TSession::TReload r = session.Reload();
    EXPECT_EQ(r.Error, "no bot of this game was read from a file (start it as skirmo --bot FILE to reload one)");
    EXPECT_TRUE(r.Files.empty());
    EXPECT_FALSE(r.FirstDifference.has_value());
    EXPECT_EQ(session.Latest(), 200u);
    EXPECT_EQ(StateOf(session), state);
    EXPECT_FALSE(session.Paused()) << "a refused reload changes nothing";
  }
}

// A replay: a bot carried by the recording has no file of its own (its name
// is the recording's, which is no bot file), so F5 reads only the files given
// with the replay, in a one-bot or a two-bot recording, and says of a carried
// bot by whom it was carried and how to give it a file.
TEST_F(Reload, ABotCarriedByARecordingIsNotReadAgainAndOneGivenWithBotIs) {
  const std::string hunterText = ReadFile(SKIRMO_DATA_DIR "/bots/hunter.bot");
  const std::string cowardText = ReadFile(SKIRMO_DATA_DIR "/bots/coward.bot");
  const std::vector<unsigned> keys = KeysOf(AggressiveScript(38, 300));
  struct TCase {
    const char *Name;
    bool Versus;   // a recording of two bots (else the human player against one)
    bool WithBot;  // --replay FILE --bot my.bot
    std::string Error, NotReloaded;
  } cases[] = {
      {"one bot", false, false,
       "the bot in slot 1 was carried by the recording rec.txt and has no file of its own (replay it as skirmo "
       "--replay rec.txt --bot FILE to reload one)",
       ""},
      {"one bot, --bot", false, true, "", ""},
      {"two bots", true, false,
       "the bots in slots 0 and 1 were carried by the recording rec.txt and have no file of their own (replay it "
       "as skirmo --replay rec.txt --versus A B to reload them, or as skirmo --replay rec.txt --bot FILE to reload "
       "the one in slot 1)",
       ""},
      {"two bots, --bot", true, true, "",
       "the bot in slot 0 was carried by the recording rec.txt and has no file of its own (replay it as skirmo "
       "--replay rec.txt --versus A B to reload both bots)"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    {
      const TLineup played = c.Versus ? TLineup{DataBot("sniper.bot"), DataBot("hunter.bot")}
                                      : TLineup{nullptr, DataBot("hunter.bot")};
      TSession recorded(SessionSetup(38, played));
      Play(recorded, keys, 0, 300);
      std::ofstream("rec.txt", std::ios::binary) << FormatScript(recorded.Recording());
    }
    // As the command line makes the lineup of a replay: --bot plays slot 1.
    const TScript script = LoadScript("rec.txt");
    TLineup lineup = LineupOf(script, "rec.txt");
    ASSERT_NE(lineup.Slot1, nullptr);
    EXPECT_EQ(lineup.Slot1->Origin.Kind, TBotOrigin::Recording);
    EXPECT_EQ(lineup.Slot1->Origin.Path, "rec.txt");
    if (c.WithBot) {
      WriteBot("my.bot", hunterText);
      lineup.Slot1 = LoadBot("my.bot");
      EXPECT_EQ(lineup.Slot1->Origin.Kind, TBotOrigin::File);
    }
    TSession::TSetup setup = SessionSetup(0, lineup);
    setup.Seed = script.Seed;
    setup.Replay = &script;
    TSession session(setup);
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(session.PlayTick(0).Played);
    const TRows state = StateOf(session);
    // The file changed meanwhile: F5 reads it again.
    if (c.WithBot) WriteBot("my.bot", cowardText);
    const TSession::TReload r = session.Reload();
    EXPECT_EQ(r.Error, c.Error);
    EXPECT_EQ(r.NotReloaded, c.NotReloaded);
    EXPECT_EQ(session.Lineup().Slot0, lineup.Slot0) << "a carried bot plays on as it was";
    if (c.WithBot) {
      EXPECT_EQ(r.Files, std::vector<std::string>{"my.bot"});
      EXPECT_EQ(r.Tick, 200u);
      ASSERT_NE(session.Lineup().Slot1, nullptr);
      EXPECT_EQ(session.Lineup().Slot1->Text, cowardText);
      EXPECT_EQ(session.Lineup().Slot1->Origin.Path, "my.bot");
      EXPECT_TRUE(session.Paused());
    } else {
      EXPECT_TRUE(r.Files.empty());
      EXPECT_FALSE(r.FirstDifference.has_value());
      EXPECT_EQ(session.Lineup().Slot1, lineup.Slot1);
      EXPECT_EQ(StateOf(session), state);
      EXPECT_FALSE(session.Paused()) << "a refused reload changes nothing";
    }
  }
}

}  // namespace
