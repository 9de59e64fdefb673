// The real program where memory and the disk run short: a tournament whose
// memory runs out says so, exits 1 and saves the games it finished, its CSV
// and its table the same games; a search whose population cannot fit is
// refused before play, with the bound and its reason; --keep makes no
// folder for a run it then refuses, and refuses a later generation's file
// named as an opponent before play; a search whose bot could not be saved
// prints no command that would play an older file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_files.h"

namespace {

namespace fs = std::filesystem;

struct TRun {
  int Status = -1;
  std::string Out, Err;
};

std::string BotPath(const std::string &name) { return SKIRMO_DATA_DIR "/bots/" + name; }
const std::string Largest = SKIRMO_DATA_DIR "/../tests/data/largest.bot";

class Bounds : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("skirmo-bounds-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "run");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs skirmo in run/ with the limits of shell said first: "ulimit -v N; "
  // for the shell it runs in, or "prlimit --fsize=N " for the program alone
  // (a limit on file sizes holds for every file a process writes, so its
  // stdout and stderr go through pipes to files of the test's).
  TRun Skirmo(const std::string &args, const std::string &shell = "") {
    const std::string in = "'" + dir_.string() + "/";
    const std::string command = "cd '" + (dir_ / "run").string() + "' && { { ( " + shell +
                                "env -u DISPLAY -u WAYLAND_DISPLAY TMPDIR='" + dir_.string() + "' " SKIRMO_EXE " " +
                                args + " </dev/null 2>&1 1>&3 3>&- ); echo \"status $?\" >" + in +
                                "status.txt'; } | cat >" + in + "err.txt'; } 3>&1 | cat >" + in + "out.txt'";
    std::system(command.c_str());
    TRun run;
    const std::string status = ReadFile(dir_ / "status.txt");
    if (status.starts_with("status ")) run.Status = std::stoi(status.substr(7));
    run.Out = ReadFile(dir_ / "out.txt");
    run.Err = ReadFile(dir_ / "err.txt");
    return run;
  }

  std::vector<std::string> Names(const fs::path &folder) const {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Whether the program runs at all in this address space (KB): a build
  // with a sanitizer reserves terabytes and runs in none.
  bool RunsIn(uint64_t kb) {
    std::ofstream(dir_ / "run" / "b.bot") << ReadFile(SKIRMO_DATA_DIR "/bots/turret.bot");
    const bool runs = Skirmo("--tournament builtin b.bot --games 2 --ticks 1 --jobs 1 --csv t.csv",
                             "ulimit -v " + std::to_string(kb) + "; ")
                          .Status == 0;
    fs::remove(dir_ / "run" / "b.bot");
    fs::remove(dir_ / "run" / "t.csv");
    return runs;
  }

  fs::path dir_;

 private:
  static inline int counter_ = 0;
};

size_t Count(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST_F(Bounds, ATournamentWhoseMemoryRunsOutSavesTheGamesItFinished) {
  // The address space the program starts in (its libraries, its heap): the
  // least in which a tournament of two games runs, found by halving.
  uint64_t low = 16 * 1024, high = 4 * 1024 * 1024;  // KB
  if (!RunsIn(high)) GTEST_SKIP() << "the program does not run in 4 GB of address space (a sanitizer's build)";
  while (high - low > 1024) {
    const uint64_t mid = (low + high) / 2;
    (RunsIn(mid) ? high : low) = mid;
  }
  // 12 MB more: the rows of some half a million games fit, not those of four
  // million.
  std::ofstream(dir_ / "run" / "b.bot") << ReadFile(BotPath("turret.bot"));
  const TRun run = Skirmo("--tournament builtin b.bot --games 4000000 --ticks 1 --jobs 1 --csv t.csv",
                          "ulimit -v " + std::to_string(high + 12 * 1024) + "; ");
  ASSERT_EQ(run.Status, 1) << run.Err;
  EXPECT_NE(run.Err.find("skirmo: memory ran out (std::bad_alloc) after "), std::string::npos) << run.Err;
  EXPECT_EQ(run.Err.find("terminate called"), std::string::npos) << run.Err;
  // The CSV holds the games the table counts, the plan's first ones.
  const std::string csv = ReadFile(dir_ / "run" / "t.csv");
  const size_t rows = Count(csv, "\n") - 1;
  ASSERT_GT(rows, 1000u) << run.Err;
  EXPECT_LT(rows, 4000000u);
  EXPECT_NE(run.Out.find("The table is partial: stopped: memory ran out (std::bad_alloc) after " +
                         std::to_string(rows) + " of 4000000 games"),
            std::string::npos)
      << run.Out;
  EXPECT_EQ(csv.rfind("\n" + std::to_string(rows - 1) + ",", 0 + csv.size()), csv.rfind("\n", csv.size() - 2))
      << "the last row is not game " << rows - 1;
}

TEST_F(Bounds, APopulationThatCannotFitIsRefusedBeforePlayWithItsBound) {
  if (!RunsIn(1000000)) GTEST_SKIP() << "the program does not run in 1 GB of address space (a sanitizer's build)";
  // Some 2.6 MB a bot of the largest kind: 3000 of them need some 7.9 GB.
  const TRun run = Skirmo("--evolve builtin --from " + Largest +
                              " --population 3000 --generations 1 --games 2 --ticks 1 --out e.bot --keep k/a/b",
                          "ulimit -v 1000000; ");
  EXPECT_EQ(run.Status, 2) << run.Err;
  EXPECT_NE(run.Err.find("skirmo: --population 3000: a generation of bots like " + Largest + " needs about "),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find(" that ulimit -v allows; at most "), std::string::npos) << run.Err;
  EXPECT_EQ(run.Out, "");
  // Nothing made: neither --out nor the folders of --keep.
  EXPECT_TRUE(Names(dir_ / "run").empty());
  // The bound it names fits.
  const size_t at = run.Err.find("at most ") + 8;
  const std::string most = run.Err.substr(at, run.Err.find(' ', at) - at);
  ASSERT_GT(std::stoul(most), 50u);
  ASSERT_LT(std::stoul(most), 3000u);
  const TRun fits = Skirmo("--evolve builtin --from " + Largest + " --population " + most +
                               " --generations 1 --games 2 --ticks 1 --out e.bot",
                           "ulimit -v 1000000; ");
  EXPECT_NE(fits.Err.find("evolving a bot from"), std::string::npos) << fits.Err;
  EXPECT_EQ(fits.Err.find("--population"), std::string::npos) << fits.Err;
}

TEST_F(Bounds, KeepRefusesBeforePlayAndMakesNothingForARunItRefuses) {
  const std::string search = "--generations 3 --population 2 --games 2 --ticks 10 --out e.bot";
  // A folder on the way that is a file; a population that cannot fit.
  std::ofstream(dir_ / "run" / "f") << "x";
  TRun run = Skirmo("--evolve builtin " + search + " --keep f/a/b");
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err, "skirmo: --keep f/a/b: cannot create the folder f/a: Not a directory\n");
  run = Skirmo("--evolve builtin --from " + Largest + " --population 100000 --generations 1 --out e.bot --keep k/a/b");
  EXPECT_EQ(run.Status, 2) << run.Err;
  EXPECT_NE(run.Err.find("skirmo: --population 100000: "), std::string::npos) << run.Err;
  EXPECT_EQ(Names(dir_ / "run"), std::vector<std::string>{"f"});
  // A later generation's file named as an opponent or as the bot it starts
  // from, also by another name of the same file: refused before play.
  fs::create_directories(dir_ / "run" / "k");
  std::ofstream(dir_ / "run" / "k" / "generation-0003.bot") << ReadFile(BotPath("turret.bot"));
  fs::create_hard_link(dir_ / "run" / "k" / "generation-0003.bot", dir_ / "run" / "other.bot");
  for (const std::string &bots : {std::string("k/generation-0003.bot"), std::string("builtin --from other.bot")}) {
    run = Skirmo("--evolve " + bots + " " + search + " --keep k");
    EXPECT_EQ(run.Status, 2) << bots;
    EXPECT_EQ(run.Out, "") << bots;
    EXPECT_NE(run.Err.find("skirmo: --keep k: k/generation-0003.bot, the file of generation 3, is the bot file "),
              std::string::npos)
        << bots << ": " << run.Err;
    EXPECT_EQ(run.Err.find("generation 1 of"), std::string::npos) << bots << ": played";
  }
  // A generation the search never comes to, and a name no generation has.
  std::ofstream(dir_ / "run" / "k" / "generation-03.bot") << ReadFile(BotPath("turret.bot"));
  for (const char *args : {"k/generation-0003.bot --generations 2 --population 2 --games 2 --ticks 10 --out e.bot",
                                  "k/generation-03.bot --generations 3 --population 2 --games 2 --ticks 10 --out e.bot"}) {
    run = Skirmo("--evolve " + std::string(args) + " --keep k");
    EXPECT_EQ(run.Status, 0) << args << ": " << run.Err;
  }
  // Folders that are missing are made once every check has passed.
  run = Skirmo("--evolve builtin " + search + " --keep n/a/b");
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Names(dir_ / "run" / "n" / "a" / "b"),
            (std::vector<std::string>{"generation-0001.bot", "generation-0002.bot", "generation-0003.bot"}));
}

TEST_F(Bounds, AnEvolvedBotThatCouldNotBeSavedIsNamedByNoCommand) {
  // A held-out game that the evolved bot wins, and a bot file of 1.7 KB.
  const std::string args =
      "--evolve " + BotPath("coward.bot") + " --generations 1 --population 2 --games 2 --ticks 1000 --out e.bot";
  TRun run = Skirmo(args);
  ASSERT_EQ(run.Status, 0) << run.Err;
  ASSERT_NE(run.Out.find("A held-out game it won against "), std::string::npos) << run.Out;
  // The program as it was started: no skirmo of the PATH is this one.
  ASSERT_NE(run.Out.find(": " SKIRMO_EXE " --versus e.bot "), std::string::npos) << run.Out;
  {
    // The game to watch opens at its first kill, the tick the line names.
    const std::regex watch("A held-out game it won against [^,]+, [0-9]+ kills? to [0-9]+, the first at tick ([0-9]+): " +
                           std::string(SKIRMO_EXE) + " --versus [^\\n]* --ticks 1000 --at ([0-9]+)\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.Out, m, watch)) << run.Out;
    EXPECT_EQ(m[1], m[2]);
    EXPECT_GT(std::stoul(m[1]), 1u);
  }
  // Files of 1 KB at most: neither --out nor a file of its own takes it.
  fs::remove(dir_ / "run" / "e.bot");
  std::ofstream(dir_ / "run" / "e.bot") << "automaton Old \"old\"\n  state 0 \"s\"\n";
  run = Skirmo(args, "trap '' XFSZ; prlimit --fsize=1024 ");
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("skirmo: the evolved bot was not saved to e.bot: "), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("the evolved bot is lost"), std::string::npos) << run.Err;
  EXPECT_EQ(run.Out.find(" --versus"), std::string::npos) << run.Out;
  EXPECT_EQ(run.Out.find("The evolved bot is in"), std::string::npos) << run.Out;
  EXPECT_EQ(ReadFile(dir_ / "run" / "e.bot"), "automaton Old \"old\"\n  state 0 \"s\"\n");
}

// --climb: a row a generation, the same rows (but for the time) on any
// number of threads; checked before play like --out, and never --out's file.
TEST_F(Bounds, ClimbWritesARowAGenerationAndIsCheckedBeforePlay) {
  const std::string search = "--evolve builtin --generations 3 --population 3 --games 2 --ticks 300 --out e.bot";
  // Up to the time columns: the rows as the settings fix them.
  auto fixed = [](const std::string &csv) {
    std::string out;
    std::istringstream lines(csv);
    for (std::string line; std::getline(lines, line);) {
      size_t at = 0;
      for (int comma = 0; comma < 14 && at != std::string::npos; ++comma) at = line.find(',', at + 1);
      out += line.substr(0, at) + "\n";
    }
    return out;
  };
  std::string rows[2];
  for (int j = 0; j < 2; ++j) {
    const TRun run = Skirmo(search + " --climb c.csv --jobs " + std::to_string(1 + 2 * j));
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string csv = ReadFile(dir_ / "run" / "c.csv");
    const std::regex shape(
        "generation,first_seed,last_seed,games,half_points,score,elo,kills_less_deaths,bot_hash,validation_score,"
        "validation_elo,validation_elo_low,validation_elo_high,generation_games,seconds,games_per_second\n"
        "(([0-9]+,){5}[01][.][0-9]{4},-?[0-9]*[.]?[0-9]?,-?[0-9]+,[0-9a-f]{16},[01][.][0-9]{4},(-?[0-9]*[.]?[0-9]?,){3}6,[0-9]+[.][0-9]{6},[0-9.]*\n){3}");
    EXPECT_TRUE(std::regex_match(csv, shape)) << csv;
    for (int g = 1; g <= 3; ++g)
      EXPECT_NE(csv.find("\n" + std::to_string(g) + ","), std::string::npos) << csv;
    rows[j] = fixed(csv);
  }
  EXPECT_EQ(rows[0], rows[1]);
  // Refused before play, exit 2, nothing written: --out's own file, a bot
  // file the run reads, a folder that is missing.
  fs::remove(dir_ / "run" / "e.bot");
  fs::remove(dir_ / "run" / "c.csv");
  std::ofstream(dir_ / "run" / "o.bot") << ReadFile(BotPath("turret.bot"));
  const struct {
    std::string Args, Err;
  } refused[] = {
      {search + " --climb e.bot", "skirmo: --climb e.bot: the same file as --out e.bot, the evolved bot's file\n"},
      {"--evolve o.bot --generations 1 --population 2 --games 2 --out e.bot --climb o.bot",
       "skirmo: --climb o.bot: the same file as the bot file o.bot, which the run reads\n"},
      {search + " --climb no/c.csv", ""},
  };
  for (const auto &r : refused) {
    SCOPED_TRACE(r.Args);
    const TRun run = Skirmo(r.Args);
    EXPECT_EQ(run.Status, 2) << run.Err;
    if (!r.Err.empty()) {
      EXPECT_EQ(run.Err, r.Err);
    }
    EXPECT_TRUE(run.Err.starts_with("skirmo: --climb ")) << run.Err;
    EXPECT_EQ(Names(dir_ / "run"), std::vector<std::string>{"o.bot"});
  }
  EXPECT_EQ(ReadFile(dir_ / "run" / "o.bot"), ReadFile(BotPath("turret.bot")));
}

}  // namespace
