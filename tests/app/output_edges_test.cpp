// The real program at the edges of its outputs: standard output or error
// that cannot be written (a reader that went away, /dev/full, a full file
// system), a file-size limit, an output in a folder with the sticky bit, a
// check of a run without playing it (--dry-run), and the CSVs of a
// tournament's seed ranges merged into the CSV of the tournament played at
// once; a signal that ends a game in its windows or a headless run. Nothing
// finished is lost: the files are written as always, the failure is said
// where it can be, and the exit status is 1 (or the signal's).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "replay/script.h"
#include "test_files.h"
#include "unprivileged.h"

namespace {

namespace fs = std::filesystem;

std::string BotPath(const std::string &name) { return SKIRMO_DATA_DIR "/bots/" + name; }

// Where a standard stream of the program goes.
enum class TEnd {
  File,    // a file of the test (out.txt, err.txt)
  Full,    // /dev/full: every write fails with "No space left on device"
  Closed,  // a pipe whose reader has gone: every write fails with "Broken pipe"
};

struct TRun {
  int Status = -1;  // the exit status, or -1 when killed (Signal says by what)
  int Signal = 0;
  std::string Out, Err;
};

size_t LineCount(const std::string &text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// Starts skirmo with the arguments in dir, stdout and stderr to the
// descriptors (closed here), stdin from /dev/null, without a display; with
// windows, on Qt's offscreen platform.
pid_t Spawn(const fs::path &dir, const std::vector<std::string> &args, int out, int err, bool windows = false) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    dup2(open("/dev/null", O_RDONLY), 0);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (windows)
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    else
      unsetenv("QT_QPA_PLATFORM");
    std::vector<char *> argv{const_cast<char *>(SKIRMO_EXE)};
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(SKIRMO_EXE, argv.data());
    _exit(127);
  }
  close(out);
  close(err);
  return pid;
}

// Waits for the child to end (seconds at most: then it is killed and the
// test fails); its wait status.
int Reap(pid_t pid, int seconds) {
  int status = 0;
  for (int i = 0; i < 100 * seconds && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(10000);
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "still running after " << seconds << " s";
  }
  return status;
}

class OutputEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("skirmo-edges-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Opens where a stream goes; file: the test's file for it.
  static int Open(TEnd end, const fs::path &file) {
    if (end == TEnd::Full) return open("/dev/full", O_WRONLY);
    if (end == TEnd::File) return open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int ends[2];
    if (pipe(ends) != 0) return -1;
    close(ends[0]);
    return ends[1];
  }

  // Runs skirmo with the arguments in the test's folder, its stdout and
  // stderr where asked (a minute at most).
  TRun Skirmo(const std::vector<std::string> &args, TEnd out = TEnd::File, TEnd err = TEnd::File) {
    const fs::path outFile = dir_ / "out.txt", errFile = dir_ / "err.txt";
    fs::remove(outFile);
    fs::remove(errFile);
    const int outFd = Open(out, outFile), errFd = Open(err, errFile);
    EXPECT_GE(outFd, 0);
    EXPECT_GE(errFd, 0);
    const int status = Reap(Spawn(dir_, args, outFd, errFd), 60);
    TRun run;
    if (WIFEXITED(status)) run.Status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.Signal = WTERMSIG(status);
    run.Out = ReadFile(outFile);
    run.Err = ReadFile(errFile);
    return run;
  }

  // Runs a shell command in the test's folder, with $SKIRMO the program;
  // its exit status.
  int Shell(const std::string &command) {
    const std::string line = "cd '" + dir_.string() + "' && SKIRMO='" SKIRMO_EXE "' bash -c '" + command + "'";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The names in the test's folder (or one below it).
  std::vector<std::string> Names(const fs::path &folder = {}) const {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir_ / folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;

 private:
  static inline int counter_ = 0;
};

// ---- standard output and standard error --------------------------------------------

// Whatever the program prints to stdout, a write that fails there is said on
// stderr with its reason, and the exit status is 1: into /dev/full (a full
// disk) and into a pipe whose reader has gone (no SIGPIPE kills it). A CSV
// asked for is written whole all the same.
TEST_F(OutputEdges, StandardOutputThatCannotBeWrittenFailsTheRun) {
  const std::string turret = BotPath("turret.bot");
  std::ofstream(dir_ / "games.csv") << "";
  ASSERT_EQ(Skirmo({"--tournament", "builtin", turret, "--games", "4", "--ticks", "200", "--csv", "games.csv"}).Status,
            0);
  const std::vector<std::vector<std::string>> commands = {
      {"--help"},
      {"--version"},
      {"--bot-text"},
      {"--check", "builtin"},
      {"--check", turret},
      {"--dot"},
      {"--dot", "--bot", turret},
      {"--table", "games.csv"},
      {"--tournament", "builtin", turret, "--games", "4", "--ticks", "200", "--csv", "t.csv"},
      {"--sprt", "0", "10", "builtin", turret, "--games", "4", "--ticks", "200"},
      // 2,000 games of --list are some 400 KB, far more than a pipe holds.
      {"--tournament", "builtin", turret, "--games", "2000", "--ticks", "100", "--list", "--csv", "t.csv"},
  };
  for (const auto &[end, reason] : {std::pair{TEnd::Full, "No space left on device"}, {TEnd::Closed, "Broken pipe"}})
    for (const std::vector<std::string> &args : commands) {
      std::string shown;
      for (const std::string &a : args) shown += a + " ";
      SCOPED_TRACE(shown + reason);
      fs::remove(dir_ / "t.csv");
      const TRun run = Skirmo(args, end);
      EXPECT_EQ(run.Signal, 0);
      EXPECT_EQ(run.Status, 1) << run.Err;
      const std::string said = "skirmo: cannot write to standard output: " + std::string(reason) + "\n";
      EXPECT_TRUE(run.Err.ends_with(said)) << run.Err;
      EXPECT_EQ(run.Err.find(said), run.Err.size() - said.size()) << "said once";
      if (std::find(args.begin(), args.end(), "t.csv") != args.end()) {
        const uint64_t games = args[4] == "2000" ? 2000 : 4;
        EXPECT_EQ(LineCount(ReadFile(dir_ / "t.csv")), games + 1) << "every game in the CSV";
      }
    }
  // Written in full, the same commands succeed.
  for (const std::vector<std::string> &args : commands) {
    if (args[0] == "--sprt") continue;  // undecided: status 4
    EXPECT_EQ(Skirmo(args).Status, 0) << args[0];
  }
}

// A reader of stderr that went away (`2>&1 | head -1`): the progress lines
// fail, the run goes on to its end, its files and stdout are whole, and the
// exit status is 1 (there is nowhere left to say why).
TEST_F(OutputEdges, StandardErrorThatCannotBeWrittenKeepsTheResult) {
  const std::string turret = BotPath("turret.bot");
  TRun run = Skirmo({"--tournament", "builtin", turret, "--games", "400", "--ticks", "100", "--csv", "t.csv"},
                    TEnd::File, TEnd::Closed);
  EXPECT_EQ(run.Signal, 0);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(LineCount(ReadFile(dir_ / "t.csv")), 401u);
  EXPECT_NE(run.Out.find("2 bots, 400 games of 100 ticks"), std::string::npos) << run.Out;

  run = Skirmo({"--evolve", turret, "--generations", "2", "--population", "2", "--games", "2", "--ticks", "200",
                "--out", "e.bot"},
               TEnd::File, TEnd::Full);
  EXPECT_EQ(run.Signal, 0);
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Out.find("The evolved bot is in e.bot"), std::string::npos) << run.Out;
  EXPECT_EQ(Skirmo({"--check", "e.bot"}).Status, 0) << "the evolved bot was written whole";

  // Both into a reader that went away (`2>&1 | head -1`): nothing can be
  // said, and the bot is written all the same.
  fs::remove(dir_ / "e.bot");
  run = Skirmo({"--evolve", turret, "--generations", "2", "--population", "2", "--games", "2", "--ticks", "200", "--out",
                "e.bot"},
               TEnd::Closed, TEnd::Closed);
  EXPECT_EQ(run.Signal, 0);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(Skirmo({"--check", "e.bot"}).Status, 0) << "the evolved bot was written whole";
}

// A file system that fills up while stdout is written (64 KiB of tmpfs,
// mounted in a mount namespace of the test's own, so nothing of it outlives
// the shell): --list of 2,000 games (some 400 KB) is cut where the disk is
// full, the failure is said, the status is 1, and the CSV elsewhere is whole.
// Mounting needs root (CAP_SYS_ADMIN); elsewhere /dev/full above stands for it.
TEST_F(OutputEdges, AFullFileSystemUnderStandardOutputIsReported) {
  if (geteuid() != 0 || Shell("unshare --mount --propagation private true 2>/dev/null") != 0)
    GTEST_SKIP() << "mounting a small file system needs root and mount namespaces";
  fs::create_directory(dir_ / "small");
  const int status = Shell(
      "unshare --mount --propagation private bash -c \"mount -t tmpfs -o size=64k tmpfs small || exit 99; "
      "\\$SKIRMO --tournament builtin " + BotPath("turret.bot") +
      " --games 2000 --ticks 100 --list --csv t.csv >small/out.txt 2>err.txt; echo \\$? >status.txt; "
      "stat -c %s small/out.txt >size.txt\"");
  if (status == 99) GTEST_SKIP() << "tmpfs cannot be mounted here";
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ReadFile(dir_ / "status.txt"), "1\n");
  const std::string err = ReadFile(dir_ / "err.txt");
  EXPECT_TRUE(err.ends_with("skirmo: cannot write to standard output: No space left on device\n")) << err;
  const uint64_t size = std::stoull(ReadFile(dir_ / "size.txt"));
  EXPECT_GT(size, 0u);
  EXPECT_LE(size, 64u * 1024);
  EXPECT_EQ(LineCount(ReadFile(dir_ / "t.csv")), 2001u);
  EXPECT_TRUE(fs::is_empty(dir_ / "small")) << "the small file system is gone with its namespace";
}

// ---- a file-size limit ----------------------------------------------------------------

// ulimit -f in the shell that starts the program (SIGXFSZ not ignored there):
// a write past the limit fails instead of killing the program. A headless
// run's log.txt keeps whole lines only, each with its CR LF; a tournament's
// CSV that cannot be written leaves the old file as it was and no temporary
// file. Each failure is said, and the status is 1.
TEST_F(OutputEdges, AFileSizeLimitKillsNothingAndCutsNoLine) {
  // The human player turns and fires all game long: about 1.4 MB of
  // log.txt, against a limit of 64 KiB (bash's ulimit -f counts KiB): the
  // whole lines up to the limit are kept, the line it cuts is not.
  std::ofstream(dir_ / "game.txt") << "seed 7\n20000 LF\n";
  int status = Shell("ulimit -f 64; exec \"$SKIRMO\" --headless game.txt >out.txt 2>err.txt");
  EXPECT_EQ(status, 1);
  const std::string log = ReadFile(dir_ / "log.txt");
  EXPECT_GT(log.size(), 0u);
  EXPECT_LE(log.size(), 64u * 1024);
  EXPECT_GT(log.size(), 64u * 1024 - 200) << "the whole lines that fit";
  EXPECT_TRUE(log.ends_with("\r\n")) << "a cut line at the end";
  const std::string err = ReadFile(dir_ / "err.txt");
  EXPECT_NE(err.find(": File too large; the run goes on, and the messages that miss the file are lost (the exit status "
                     "will be 1)\n"),
            std::string::npos)
      << err;

  // The CSV's file of its own, in $TMPDIR, fails as well.
  std::ofstream(dir_ / "t.csv") << "an older CSV\n";
  fs::create_directory(dir_ / "tmp");
  status = Shell("ulimit -f 8; TMPDIR=tmp exec \"$SKIRMO\" --tournament builtin " + BotPath("turret.bot") +
                 " --games 400 --ticks 100 --csv t.csv >out.txt 2>err.txt");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ReadFile(dir_ / "t.csv"), "an older CSV\n");
  const std::string said = ReadFile(dir_ / "err.txt");
  EXPECT_NE(said.find("\nskirmo: the CSV was not saved to t.csv: cannot write: File too large; nor to a file of its "
                      "own: cannot write tmp/skirmo-tournament-"),
            std::string::npos)
      << said;
  EXPECT_TRUE(said.ends_with(".csv: File too large; the CSV is lost\n")) << said;
  EXPECT_NE(ReadFile(dir_ / "out.txt").find("2 bots, 400 games of 100 ticks"), std::string::npos) << "the table";
  EXPECT_EQ(Names(), (std::vector<std::string>{"err.txt", "game.txt", "log.txt", "out.txt", "t.csv", "tmp"}));
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

// ---- outputs checked before play --------------------------------------------------

// Another user's writable file in a folder with the sticky bit (as in /tmp)
// may not be replaced: refused before anything is played, with status 2,
// whichever output it is, and with --dry-run too; the file stays as it was
// and nothing is left beside it. It needs another user's file, which only
// root can make: as root the runs are the user nobody's.
TEST_F(OutputEdges, AnotherUsersFileInAStickyFolderIsRefusedBeforePlay) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a file of another user, which only root can make";
  fs::create_directory(dir_ / "sticky");
  ASSERT_EQ(chmod((dir_ / "sticky").c_str(), 01777), 0);
  std::ofstream(dir_ / "sticky" / "theirs") << "kept\n";
  ASSERT_EQ(chmod((dir_ / "sticky" / "theirs").c_str(), 0666), 0);
  fs::copy_file(BotPath("turret.bot"), dir_ / "turret.bot");
  std::ofstream(dir_ / "game.txt") << "seed 7\n200 LF\n";
  const fs::path was = fs::current_path();
  fs::current_path(dir_);
  AsUnprivileged([this] {
    const std::string why =
        "sticky/theirs: Operation not permitted (another user's file in a folder with the sticky bit: only its owner "
        "may replace it)\n";
    const std::vector<std::string> tournament = {"--tournament", "builtin", "turret.bot", "--games", "2", "--ticks", "100"};
    struct TCase {
      std::vector<std::string> Args;
      std::string Said;
    } cases[] = {
        {{"--headless", "game.txt", "--trace", "sticky/theirs"}, "skirmo: --trace " + why},
        {{"--record", "sticky/theirs", "--seed", "3"}, "skirmo: --record " + why},
        {{"--table", "games.csv", "--csv", "sticky/theirs"}, "skirmo: --csv " + why},
    };
    ASSERT_EQ(Skirmo({"--tournament", "builtin", "turret.bot", "--games", "2", "--ticks", "100", "--csv", "games.csv"})
                  .Status,
              0);
    for (TCase c : cases) {
      SCOPED_TRACE(c.Args[0]);
      const TRun run = Skirmo(c.Args);
      EXPECT_EQ(run.Status, 2);
      EXPECT_EQ(run.Err, c.Said);
    }
    for (bool dry : {false, true}) {
      std::vector<std::string> args = tournament;
      args.insert(args.end(), {"--csv", "sticky/theirs"});
      if (dry) args.push_back("--dry-run");
      const TRun run = Skirmo(args);
      EXPECT_EQ(run.Status, 2);
      EXPECT_EQ(run.Err, "skirmo: --csv " + why);
      EXPECT_EQ(run.Out, "") << "nothing played";
    }
    EXPECT_EQ(ReadFile("sticky/theirs"), "kept\n");
    EXPECT_EQ(Names("sticky"), std::vector<std::string>{"theirs"});
    EXPECT_FALSE(fs::exists("log.txt"));
    // A file of one's own there is replaced.
    std::ofstream("sticky/mine") << "old\n";
    std::vector<std::string> args = tournament;
    args.insert(args.end(), {"--csv", "sticky/mine"});
    EXPECT_EQ(Skirmo(args).Status, 0);
    EXPECT_EQ(LineCount(ReadFile("sticky/mine")), 3u);
  });
  fs::current_path(was);
}

// --dry-run checks a tournament or a test as the run would (its bots, its
// numbers, its output) and plays nothing: what the run refuses, it refuses
// with the same words and status, and what it accepts it passes with status
// 0, writing nothing.
TEST_F(OutputEdges, ADryRunRefusesWhatTheRunRefusesAndWritesNothing) {
  const std::string turret = BotPath("turret.bot");
  std::ofstream(dir_ / "bad.bot") << "automaton A \"a\"\n  state 0 \"s\"\n    on e1 -> 9\n";
  fs::create_directory(dir_ / "folder");
  const std::vector<std::vector<std::string>> refused = {
      {"--tournament", "builtin", "bad.bot", "--games", "2"},
      {"--tournament", "builtin", "missing.bot", "--games", "2"},
      {"--tournament", "builtin", "builtin", "--games", "2"},
      {"--tournament", "builtin", turret, "--seed", "4294967295", "--games", "4"},
      {"--tournament", "builtin", turret, "--csv", turret},
      {"--tournament", "builtin", turret, "--csv", "folder"},
      {"--tournament", "builtin", turret, "--csv", "missing/t.csv"},
      {"--tournament", "builtin", turret, "--csv", "/dev/null"},
      {"--sprt", "0", "5", "builtin", turret, "--csv", "folder"},
  };
  for (std::vector<std::string> args : refused) {
    const TRun run = Skirmo(args);
    args.push_back("--dry-run");
    const TRun dry = Skirmo(args);
    EXPECT_EQ(dry.Status, 2) << args[2];
    EXPECT_EQ(dry.Status, run.Status) << args[2];
    EXPECT_EQ(dry.Err, run.Err) << args[2];
    EXPECT_EQ(dry.Out, "");
  }
  for (const std::string mode : {"--tournament", "--sprt"}) {
    std::vector<std::string> args = {mode, "builtin", turret, "--games", "1000000", "--csv", "t.csv", "--dry-run"};
    if (mode == "--sprt") args.insert(args.begin() + 1, {"0", "5"});
    const TRun run = Skirmo(args);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out + run.Err, "");
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"bad.bot", "err.txt", "folder", "out.txt"}));
  EXPECT_EQ(Skirmo({"--table", "t.csv", "--dry-run"}).Err, "skirmo: --dry-run cannot be combined with --table\n");
}

// ---- CSVs merged ------------------------------------------------------------------

// --table CSV... --csv FILE: the rows of a tournament's seed ranges, played
// apart in any number of pieces and given in any order, make the CSV of the
// tournament played at once, byte for byte (its games numbered as its plan
// numbers them), and the table is that tournament's.
TEST_F(OutputEdges, TheCsvsOfSeedRangesMergeIntoTheCsvOfTheTournamentPlayedAtOnce) {
  const std::vector<std::string> bots = {"builtin", BotPath("turret.bot"), BotPath("hunter.bot"), BotPath("coward.bot")};
  auto play = [&](uint64_t seed, uint64_t games, const std::string &csv) {
    std::vector<std::string> args = {"--tournament"};
    args.insert(args.end(), bots.begin(), bots.end());
    args.insert(args.end(), {"--games", std::to_string(games), "--ticks", "300", "--seed", std::to_string(seed), "--jobs",
                             "2", "--csv", csv});
    const TRun run = Skirmo(args);
    EXPECT_EQ(run.Status, 0) << run.Err;
    return run.Out.substr(0, run.Out.rfind("\n\n") + 1);  // the table, without the line of the time
  };
  // Seeds 5 to 11: 14 games a matchup.
  const std::string table = play(5, 14, "once.csv");
  const std::string once = ReadFile(dir_ / "once.csv");
  ASSERT_EQ(LineCount(once), 6u * 14 + 1);
  for (const std::vector<uint64_t> &ranges : std::vector<std::vector<uint64_t>>{{7}, {3, 4}, {1, 2, 4}, {1, 1, 1, 1, 1, 1, 1}}) {
    SCOPED_TRACE(std::to_string(ranges.size()) + " pieces");
    std::vector<std::string> args = {"--table"};
    uint64_t seed = 5;
    for (size_t i = 0; i < ranges.size(); ++i) {
      const std::string csv = "piece-" + std::to_string(i) + ".csv";
      play(seed, 2 * ranges[i], csv);
      seed += ranges[i];
      // Given last first: the order of the files does not matter.
      args.insert(args.begin() + 1, csv);
    }
    args.insert(args.end(), {"--csv", "merged.csv"});
    const TRun run = Skirmo(args);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_TRUE(ReadFile(dir_ / "merged.csv") == once) << "not the CSV of the tournament played at once";
    EXPECT_EQ(run.Out, table);
    for (size_t i = 0; i < ranges.size(); ++i) fs::remove(dir_ / ("piece-" + std::to_string(i) + ".csv"));
  }
  // The merged CSV may not replace one it reads.
  const TRun run = Skirmo({"--table", "once.csv", "merged.csv", "--csv", "merged.csv"});
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err, "skirmo: --csv merged.csv: the same file as the CSV merged.csv, which the run reads\n");
}

// ---- signals in the game modes ------------------------------------------------------

// Starts skirmo with the arguments in the test's folder, stdout and stderr
// to out.txt and err.txt.
pid_t StartSkirmo(const fs::path &dir, const std::vector<std::string> &args, bool windows) {
  return Spawn(dir, args, open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
               open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), windows);
}

// Waits until a file exists and holds bytes (ten seconds at most).
bool AppearsIn(const fs::path &file) {
  for (int i = 0; i < 1000; ++i) {
    std::error_code e;
    if (fs::file_size(file, e) > 0 && !e) return true;
    usleep(10000);
  }
  return false;
}

// The exit status of a child that should end soon (ten seconds at most), or
// -1 when a signal ended it.
int EndOf(pid_t pid) {
  const int status = Reap(pid, 10);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::pair<int, const char *> StopSignals[] = {
    {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "Ctrl+C (SIGINT)"}};

// A game in its windows with --record, ended by SIGTERM, SIGHUP (a terminal
// closed) or Ctrl+C, closes as Escape would close it: the recording of the
// game as played is saved (replacing the older one), log.txt keeps its
// lines, the signal is said, and the exit status is 128 + its number.
TEST_F(OutputEdges, ASignalEndsAWindowedGameAndSavesItsRecording) {
  for (const auto &[sig, words] : StopSignals) {
    SCOPED_TRACE(words);
    fs::remove(dir_ / "log.txt");
    std::ofstream(dir_ / "game.txt") << "an older recording\n";
    // The turret fires from the start: lines in log.txt show that the game
    // is under way.
    const pid_t pid =
        StartSkirmo(dir_, {"--record", "game.txt", "--seed", "3", "--versus", "builtin", BotPath("turret.bot")}, true);
    ASSERT_TRUE(AppearsIn(dir_ / "log.txt")) << ReadFile(dir_ / "err.txt");
    kill(pid, sig);
    EXPECT_EQ(EndOf(pid), 128 + sig);
    const std::string err = ReadFile(dir_ / "err.txt");
    EXPECT_TRUE(err.ends_with("skirmo: stopped by " + std::string(words) + "; the game as played is saved to game.txt\n"))
        << err;
    const TScript recording = LoadScript((dir_ / "game.txt").string());
    EXPECT_EQ(recording.Seed, 3u);
    EXPECT_GT(recording.TickCount(), 0u);
    ASSERT_TRUE(recording.Bots[1]);
    EXPECT_TRUE(ReadFile(dir_ / "log.txt").ends_with("\r\n"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"err.txt", "game.txt", "log.txt", "out.txt"}));
  }
}

// A --headless run ended by a signal stops after the tick under way: log.txt
// gets every line of the ticks played (whole lines), the trace their rows and
// is put in place (no temporary file is left), the signal and the tick are
// said, and the exit status is 128 + its number.
TEST_F(OutputEdges, ASignalEndsAHeadlessRunAndSavesItsTrace) {
  std::ofstream(dir_ / "long.txt") << "seed 7\n1000000000 LF\n";
  for (const auto &[sig, words] : StopSignals) {
    SCOPED_TRACE(words);
    fs::remove(dir_ / "log.txt");
    std::ofstream(dir_ / "t.csv") << "an older trace\n";
    const pid_t pid = StartSkirmo(dir_, {"--headless", "long.txt", "--trace", "t.csv"}, false);
    // log.txt is written 64 KiB at a time.
    ASSERT_TRUE(AppearsIn(dir_ / "log.txt")) << ReadFile(dir_ / "err.txt");
    kill(pid, sig);
    EXPECT_EQ(EndOf(pid), 128 + sig);
    const std::string err = ReadFile(dir_ / "err.txt");
    const std::string start = "skirmo: stopped by " + std::string(words) + " after tick ";
    ASSERT_TRUE(err.starts_with(start)) << err;
    const uint64_t tick = std::stoull(err.substr(start.size()));
    EXPECT_EQ(err, start + std::to_string(tick) +
                       " of 1000000000: log.txt has the messages of the ticks played, and the trace t.csv their rows\n");
    const std::string trace = ReadFile(dir_ / "t.csv");
    ASSERT_GT(trace.size(), 100u);
    EXPECT_TRUE(trace.starts_with("tick,slot,"));
    const size_t last = trace.rfind('\n', trace.size() - 2) + 1;
    EXPECT_EQ(trace.substr(last, trace.find(',', last) - last), std::to_string(tick)) << "the trace's last tick";
    EXPECT_TRUE(ReadFile(dir_ / "log.txt").ends_with("\r\n"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"err.txt", "log.txt", "long.txt", "out.txt", "t.csv"}));
  }
}

}  // namespace
