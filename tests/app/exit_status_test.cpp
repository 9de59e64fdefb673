// The real program's exit status and messages when its files fail: a headless
// run whose log.txt or trace could not be written fails, and a --record FILE
// that could not be written is refused before the game starts; so are a seed
// given with a script, --at beyond the end of the replay and a bot file with
// an error. What the program prints about bots (--bot-text, --check), the bots
// a recording carries, and tournaments: their table, list and CSV, the same
// for any number of threads, Ctrl+C.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "aggressive_script.h"
#include "bot/botfile.h"
#include "replay/script.h"
#include "tournament/tournament.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

struct TRun {
  int Status = -1;
  std::string Out, Err;
};

// A bot shipped with the game.
std::string BotPath(const std::string &name) { return SKIRMO_DATA_DIR "/bots/" + name; }

// A bot file with an error in its third line, beside the folder run/, and
// what the program says of it.
const char *const BadBot = "automaton A \"a\"\n  state 0 \"s\"\n    on e1 -> 9\n";
const char *const BadBotError = "../bad.bot:3: -> 9: automaton A has no state 9 (its only state is 0)\n";

// The lines of a text.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fields of a CSV row without quoted fields.
std::vector<std::string> Fields(const std::string &row) {
  std::vector<std::string> fields;
  std::istringstream in(row);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

// How many times a text holds a part.
size_t Count(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

class ExitStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("skirmo-exit-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "run");
    // A short game with many messages.
    std::ofstream(dir_ / "game.txt") << FormatScript(AggressiveScript(7, 3000));
    std::ofstream(dir_ / "bad.bot") << BadBot;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs skirmo with the arguments in the folder run/, without any display;
  // shell, when given, is said first (as "ulimit -f 64; ").
  TRun Skirmo(const std::string &args, const std::string &shell = "") {
    const std::string command = "cd '" + (dir_ / "run").string() + "' && " + shell + "env -u DISPLAY -u WAYLAND_DISPLAY " +
                                "-u QT_QPA_PLATFORM " SKIRMO_EXE " " + args + " >'" + (dir_ / "out.txt").string() +
                                "' 2>'" + (dir_ / "err.txt").string() + "' </dev/null";
    const int status = std::system(command.c_str());
    TRun run;
    if (WIFEXITED(status)) run.Status = WEXITSTATUS(status);
    run.Out = ReadFile(dir_ / "out.txt");
    run.Err = ReadFile(dir_ / "err.txt");
    return run;
  }

  // The log.txt of a headless run that succeeds; what it said on stderr in err.
  std::string LogOf(const std::string &args, std::string *err = nullptr) {
    fs::remove(dir_ / "run" / "log.txt");
    const TRun run = Skirmo(args);
    EXPECT_EQ(run.Status, 0) << args << ": " << run.Err;
    if (err)
      *err = run.Err;
    else
      EXPECT_EQ(run.Err, "") << args;
    const std::string log = ReadFile(dir_ / "run" / "log.txt");
    EXPECT_GT(log.size(), 1000u) << args;
    return log;
  }

  // Writes a script beside the folder run/.
  void WriteScript(const std::string &name, const TScript &script) const {
    std::ofstream(dir_ / name) << FormatScript(script);
  }

  // The names in run/.
  std::vector<std::string> RunFolder() const {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir_ / "run")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;

 private:
  static inline int counter_ = 0;
};

TEST_F(ExitStatus, HeadlessRunWithAGoodLogSucceeds) {
  const TRun run = Skirmo("--headless ../game.txt --trace t.csv");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "");
  EXPECT_GT(ReadFile(dir_ / "run" / "log.txt").size(), 1000u);
}

// The game runs to its end and the failure is reported once, as it happens;
// the status says the output is not whole.
TEST_F(ExitStatus, HeadlessRunWhoseLogFailsExits1) {
  const std::string logPath = (fs::canonical(dir_ / "run") / "log.txt").string();
  struct TCase {
    const char *Name;
    std::function<void()> Break;
    std::string Reason;
  };
  const TCase cases[] = {
      {"a folder named log.txt", [&] { fs::create_directory(logPath); }, "Is a directory"},
      {"a full disk", [&] { fs::create_symlink("/dev/full", logPath); }, "No space left on device"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(logPath);
    fs::remove(dir_ / "run" / "t.csv");
    c.Break();
    const TRun run = Skirmo("--headless ../game.txt --trace t.csv");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "skirmo: cannot write " + logPath + ": " + c.Reason +
                           "; the run goes on, and the messages that miss the file are lost (the exit status will be 1)\n");
    // The game ran to its end: the trace has its last tick.
    EXPECT_NE(ReadFile(dir_ / "run" / "t.csv").find("\n3000,"), std::string::npos);
  }
  fs::remove_all(logPath);
}

TEST_F(ExitStatus, HeadlessRunWhoseTraceFailsExits1) {
  const std::string log = LogOf("--headless ../game.txt --trace t.csv");
  const auto traceBytes = fs::file_size(dir_ / "run" / "t.csv");
  ASSERT_GT(traceBytes, 2 * log.size() + 4096) << "the limit must fall between the two files";
  std::ofstream(dir_ / "run" / "t.csv") << "an older trace\n";
  fs::remove(dir_ / "run" / "log.txt");
  // The file size limit stands for a full disk; it binds the trace alone,
  // which is larger than log.txt (in blocks of 512 bytes).
  const std::string limit = std::to_string((log.size() + traceBytes) / 2 / 512);
  const TRun run = Skirmo("--headless ../game.txt --trace t.csv", "trap '' XFSZ; ulimit -f " + limit + "; ");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "skirmo: the trace was not saved to t.csv: cannot write: File too large\n");
  EXPECT_TRUE(ReadFile(dir_ / "run" / "log.txt") == log) << "log.txt is written all the same";
  // The trace is written beside its file and put in place at the end: the
  // old one is left as it was, and no temporary file.
  EXPECT_EQ(ReadFile(dir_ / "run" / "t.csv"), "an older trace\n");
  EXPECT_EQ(RunFolder(), (std::vector<std::string>{"log.txt", "t.csv"}));
}

// Both outputs failing: each failure is said, once, and the game still plays
// to its end.
TEST_F(ExitStatus, HeadlessRunWhoseLogAndTraceBothFailSaysBoth) {
  const std::string logPath = (fs::canonical(dir_ / "run") / "log.txt").string();
  fs::create_directory(logPath);
  const TRun run = Skirmo("--headless ../game.txt --trace t.csv", "trap '' XFSZ; ulimit -f 16; ");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "skirmo: cannot write " + logPath +
                         ": Is a directory; the run goes on, and the messages that miss the file are lost (the exit "
                         "status will be 1)\nskirmo: the trace was not saved to t.csv: cannot write: File too large\n");
  fs::remove_all(logPath);
}

// An output is checked before anything else is done (a recording before any
// window is tried: without a display the program would fail for that, with
// status 1): a target that is no regular file, one the user may not write (by
// its mode bits, root too), a folder that takes no new file (named in the
// message), a symbolic link, or a file the run reads or appends to, is
// refused with status 2, and nothing is written: no log.txt, no temporary
// file, every file as it was.
TEST_F(ExitStatus, AnOutputThatMayNotBeReplacedIsRefusedBeforeAnything) {
  const fs::path run = dir_ / "run";
  std::ofstream(dir_ / "x.bot") << ReadFile(BotPath("hunter.bot"));
  std::ofstream(run / "plain") << "a file, not a folder\n";
  std::ofstream(run / "kept.csv") << "kept\n";
  std::ofstream(run / "read-only.csv") << "kept\n";
  const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(run / "read-only.csv", readOnly);
  fs::create_directory(run / "folder");
  fs::create_directory(run / "closed");
  fs::permissions(run / "closed", readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
  ASSERT_EQ(mkfifo((run / "fifo").c_str(), 0644), 0);
  fs::create_symlink("kept.csv", run / "link.csv");
  fs::create_symlink("nowhere.csv", run / "dangling.csv");
  fs::create_hard_link(dir_ / "x.bot", run / "same.bot");

  const struct {
    const char *Option, *Before;
  } options[] = {
      {"--record", "--bot ../x.bot --seed 7 --record "},
      {"--trace", "--bot ../x.bot --headless ../game.txt --trace "},
      {"--csv", "--tournament builtin ../x.bot --games 2 --ticks 10 --csv "},
  };
  const std::string link = "a symbolic link; name the file it points to (an output is never written through a link)";
  const std::pair<std::string, std::string> cases[] = {
      {"/nonexistent/dir/f.txt", "cannot create a file in /nonexistent/dir: No such file or directory"},
      {"missing/f.txt", "cannot create a file in missing: No such file or directory"},
      {"plain/f.txt", "cannot create a file in plain: Not a directory"},
      {"closed/f.txt", "cannot create a file in closed: Permission denied"},
      {"folder", "Is a directory"},
      {"folder/", "Is a directory"},
      {"fifo", "a FIFO, not a regular file"},
      {"/dev/full", "a character device, not a regular file"},
      {"/dev/null", "a character device, not a regular file"},
      {"read-only.csv", "Permission denied (the file is not writable)"},
      {"link.csv", link},
      {"dangling.csv", link},
      {"../x.bot", "the same file as the bot file ../x.bot, which the run reads"},
      {"same.bot", "the same file as the bot file ../x.bot, which the run reads"},
  };
  const auto before = RunFolder();
  for (const auto &option : options)
    for (const auto &[path, reason] : cases) {
      SCOPED_TRACE(std::string(option.Option) + " " + path);
      const TRun r = Skirmo(option.Before + path);
      EXPECT_EQ(r.Status, 2);
      EXPECT_EQ(r.Err, "skirmo: " + std::string(option.Option) + " " + path + ": " + reason + "\n");
      EXPECT_EQ(r.Out, "");
      EXPECT_EQ(RunFolder(), before);
      EXPECT_TRUE(fs::is_empty(run / "folder") && fs::is_empty(run / "closed"));
      EXPECT_EQ(ReadFile(run / "kept.csv"), "kept\n");
      EXPECT_EQ(ReadFile(run / "read-only.csv"), "kept\n");
      EXPECT_EQ(ReadFile(dir_ / "x.bot"), ReadFile(BotPath("hunter.bot")));
    }
  // The other files a mode reads or appends to: its script, log.txt (by name,
  // before it exists), a bot of --versus.
  for (const auto &[args, error] : std::vector<std::pair<std::string, std::string>>{
           {"--headless ../game.txt --trace ../game.txt",
            "skirmo: --trace ../game.txt: the same file as the script ../game.txt, which the run plays\n"},
           {"--headless ../game.txt --trace log.txt",
            "skirmo: --trace log.txt: the same file as log.txt, which the run appends to\n"},
           {"--seed 7 --record ./log.txt",
            "skirmo: --record ./log.txt: the same file as log.txt, which the run appends to\n"},
           {"--versus builtin ../x.bot --seed 7 --record ../x.bot",
            "skirmo: --record ../x.bot: the same file as the bot file ../x.bot, which the run reads\n"},
       }) {
    SCOPED_TRACE(args);
    const TRun r = Skirmo(args);
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, error);
    EXPECT_EQ(RunFolder(), before);
  }
  fs::permissions(run / "closed", fs::perms::owner_all);
}

// A name as long as a folder takes (254 bytes) is written: the temporary
// file beside it has a short name of its own.
TEST_F(ExitStatus, AnOutputWithTheLongestNameIsWritten) {
  const std::string name(254, 'n');
  const TRun trace = Skirmo("--headless ../game.txt --trace " + name);
  EXPECT_EQ(trace.Status, 0) << trace.Err;
  EXPECT_TRUE(ReadFile(dir_ / "run" / name).starts_with("tick,slot,"));
  const TRun csv = Skirmo("--tournament builtin " + BotPath("hunter.bot") + " --games 2 --ticks 10 --csv " + name);
  EXPECT_EQ(csv.Status, 0) << csv.Err;
  EXPECT_TRUE(ReadFile(dir_ / "run" / name).starts_with("game,seed,"));
  EXPECT_EQ(RunFolder(), (std::vector<std::string>{"log.txt", name}));
}

// The script holds the seed: another one is refused with status 2 whether the
// script is played in the windows or without them, before anything is run or
// written.
TEST_F(ExitStatus, ASeedWithAScriptIsRefused) {
  for (const std::string mode : {"--replay", "--headless"}) {
    SCOPED_TRACE(mode);
    const TRun run = Skirmo("--seed 3 " + mode + " ../game.txt");
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "skirmo: --seed cannot be combined with a script: the script holds the seed\n");
    EXPECT_TRUE(RunFolder().empty()) << "no log.txt";
  }
}

// --at T opens the replay right after tick T: its last tick is T = the tick
// count (the check passes, and the missing display ends the program); one
// more is refused with status 2, naming the replay's tick count.
TEST_F(ExitStatus, AtTheReplaysLastTickPassesAndOneMoreIsRefused) {
  const TRun last = Skirmo("--replay ../game.txt --at 3000");
  EXPECT_EQ(last.Status, 1);
  EXPECT_TRUE(last.Err.starts_with("skirmo: cannot open a display: ")) << last.Err;

  const TRun beyond = Skirmo("--replay ../game.txt --at 3001");
  EXPECT_EQ(beyond.Status, 2);
  EXPECT_EQ(beyond.Err,
            "skirmo: --at: '3001' is not a tick of ../game.txt, which has 3000 ticks (0 opens it at its start, 3000 "
            "at its last tick)\n");
  EXPECT_TRUE(RunFolder().empty()) << "no log.txt";
}

TEST_F(ExitStatus, RecordFileThatCanBeWrittenPassesTheCheck) {
  // The check passes and leaves nothing behind; then the missing display ends
  // the program as it would without --record.
  const TRun run = Skirmo("--seed 7 --record f.txt");
  EXPECT_EQ(run.Status, 1);
  EXPECT_TRUE(run.Err.starts_with("skirmo: cannot open a display: ")) << run.Err;
  EXPECT_FALSE(fs::exists(dir_ / "run" / "log.txt"));
  for (const auto &name : RunFolder()) EXPECT_EQ(name.find(".skirmo-check"), std::string::npos) << name;
}

TEST_F(ExitStatus, AGameThatNeverStartedLeavesAnEarlierRecordingAsItWas) {
  std::ofstream(dir_ / "run" / "rec.txt") << "seed 1\n50 U\n";
  const TRun run = Skirmo("--seed 3 --record rec.txt");
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("cannot open a display"), std::string::npos) << run.Err;
  EXPECT_EQ(ReadFile(dir_ / "run" / "rec.txt"), "seed 1\n50 U\n");
  EXPECT_EQ(RunFolder(), (std::vector<std::string>{"rec.txt"})) << "no log.txt, no temporary file";
}

// ---- bots ------------------------------------------------------------------------

TEST_F(ExitStatus, BotTextPrintsTheShippedBuiltInBotByteForByte) {
  const TRun run = Skirmo("--bot-text");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "");
  const std::string shipped = ReadFile(BotPath("builtin.bot"));
  ASSERT_FALSE(shipped.empty());
  EXPECT_EQ(run.Out, shipped);
  EXPECT_TRUE(RunFolder().empty());
}

// Every shipped bot checks clean; the built-in one's analysis finds what can
// never happen in it. A file with an error is said with its line, status 2,
// nothing on stdout and nothing written.
TEST_F(ExitStatus, CheckPrintsTheAnalysisOfAGoodFileAndTheErrorOfABadOne) {
  int shipped = 0;
  for (const auto &entry : fs::directory_iterator(SKIRMO_DATA_DIR "/bots")) {
    if (entry.path().extension() != ".bot") continue;
    ++shipped;
    const std::string path = entry.path().string();
    const TRun run = Skirmo("--check " + path);
    EXPECT_EQ(run.Status, 0) << path;
    EXPECT_EQ(run.Err, "") << path;
    EXPECT_TRUE(run.Out.starts_with(path + ": no errors; ")) << run.Out;
  }
  EXPECT_GE(shipped, 5) << "the built-in bot and a handful more";

  // The report has a paragraph per automaton, headed by its title.
  const TRun builtin = Skirmo("--check " + BotPath("builtin.bot"));
  std::map<std::string, std::string> paragraphs;
  std::string title;
  for (const std::string &line : Lines(builtin.Out)) {
    if (line.empty()) {
      title.clear();
    } else if (title.empty()) {
      title = line.substr(0, line.find(' '));
      paragraphs[title] = line + "\n";
    } else {
      paragraphs[title] += line + "\n";
    }
  }
  EXPECT_NE(paragraphs["Attack"].find("state 1 \"needs x2\" (line 36) can never be entered"), std::string::npos)
      << builtin.Out;
  EXPECT_NE(paragraphs["Monster"].find("line 18: state 1, on e4 -> 0 never applies"), std::string::npos)
      << builtin.Out;
  EXPECT_EQ(paragraphs["Monster"].find("can never be entered"), std::string::npos) << builtin.Out;

  const TRun bad = Skirmo("--check ../bad.bot");
  EXPECT_EQ(bad.Status, 2);
  EXPECT_EQ(bad.Err, BadBotError);
  EXPECT_EQ(bad.Out, "");
  EXPECT_TRUE(RunFolder().empty());
}

// --simplify prints the bot with what can never happen taken out (the
// built-in bot's never-entered state 1 emptied, its rule on e4 gone), the
// head comments kept; --out writes the same text and nothing else; the file
// read may not be the output; a bad file is said as --check says it.
TEST_F(ExitStatus, SimplifyPrintsOrWritesTheBotWithWhatCanNeverHappenTakenOut) {
  const TRun printed = Skirmo("--simplify builtin");
  EXPECT_EQ(printed.Status, 0);
  EXPECT_EQ(printed.Err, "");
  EXPECT_NE(printed.Out.find("# Simplified by skirmo --simplify: what can never happen is taken out.\n"), std::string::npos);
  EXPECT_NE(printed.Out.find("  state 1 \"needs x2\"\n  state 2 \"attacks unhurt\" entry z1, z2\n"
                             "    a: on any [x1] / z1, z2\n"),
            std::string::npos)
      << printed.Out;
  EXPECT_EQ(printed.Out.find("on e4"), std::string::npos) << printed.Out;
  EXPECT_EQ(printed.Out.find("input x2"), std::string::npos) << printed.Out;
  EXPECT_TRUE(RunFolder().empty());

  const TRun written = Skirmo("--simplify " + BotPath("builtin.bot") + " --out s.bot");
  EXPECT_EQ(written.Status, 0);
  EXPECT_EQ(written.Out, "");
  EXPECT_EQ(written.Err, "");
  EXPECT_EQ(RunFolder(), std::vector<std::string>{"s.bot"});
  const std::string text = ReadFile(dir_ / "run" / "s.bot");
  EXPECT_NE(text.find("automaton Attack"), std::string::npos);
  // Simplified again it is the same bot text (the note said once more).
  const TRun again = Skirmo("--simplify s.bot");
  EXPECT_EQ(again.Status, 0);
  EXPECT_EQ(again.Out.substr(again.Out.find("\nautomaton ")), text.substr(text.find("\nautomaton ")));

  std::ofstream(dir_ / "run" / "in.bot") << ReadFile(BotPath("hunter.bot"));
  const TRun same = Skirmo("--simplify in.bot --out in.bot");
  EXPECT_EQ(same.Status, 2);
  EXPECT_NE(same.Err.find("skirmo: --out in.bot: "), std::string::npos) << same.Err;
  EXPECT_EQ(ReadFile(dir_ / "run" / "in.bot"), ReadFile(BotPath("hunter.bot")));

  const TRun bad = Skirmo("--simplify ../bad.bot");
  EXPECT_EQ(bad.Status, 2);
  EXPECT_EQ(bad.Err, BadBotError);
  EXPECT_EQ(bad.Out, "");
}

// --check says every error of a file, each on its line of stderr, up to 20;
// a clean file's report says how much work one event may make, and counts
// agree with their nouns.
TEST_F(ExitStatus, CheckSaysEveryErrorAndTheWorkOfAnEvent) {
  std::ofstream(dir_ / "three.bot") << "automaton A \"a\"\n  action z1 = steer fire\n  state 0 \"s\"\n"
                                       "    on e10\n    on e1 / z1 -> 2\n";
  const TRun three = Skirmo("--check ../three.bot");
  EXPECT_EQ(three.Status, 2);
  EXPECT_EQ(three.Out, "");
  EXPECT_EQ(three.Err,
            "../three.bot:2: 'steer fire': a comma is missing between 'steer' and 'fire'\n"
            "../three.bot:4: e10 is no event: the events are e0 to e9 and e1024 (the tick)\n"
            "../three.bot:5: -> 2: automaton A has no state 2 (its only state is 0)\n");

  std::string many = "automaton A \"a\"\n  state 0 \"s\"\n";
  for (int i = 0; i < 25; ++i) many += "    on e11\n";
  std::ofstream(dir_ / "many.bot") << many;
  const TRun full = Skirmo("--check ../many.bot");
  EXPECT_EQ(full.Status, 2);
  const std::vector<std::string> lines = Lines(full.Err);
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[19], "../many.bot:22: e11 is no event: the events are e0 to e9 and e1024 (the tick)");
  EXPECT_EQ(lines[20], "../many.bot: more errors after these 20; the check stops here");

  std::ofstream(dir_ / "one.bot") << "automaton A \"a\"\n  state 0 \"s\"\n    on e4 -> 0\n";
  const TRun one = Skirmo("--check ../one.bot");
  EXPECT_EQ(one.Status, 0);
  EXPECT_EQ(Lines(one.Out).at(0), "../one.bot: no errors; 1 automaton, 1 thing that can never happen.");
  EXPECT_EQ(Lines(one.Out).at(1),
            "work: for one event its automata handle at most 1 event in all, for a tick of its own at most 2 (a bot "
            "may handle at most 1000 for one event)");
  const TRun builtin = Skirmo("--check builtin");
  EXPECT_EQ(Lines(builtin.Out).at(0), "the built-in bot: no errors; 2 automata, 4 things that can never happen.");
}

// --help and --version print and exit 0 wherever they stand, also among
// options that would be refused.
TEST_F(ExitStatus, HelpAndVersionPrintAndExitWhateverElseIsGiven) {
  for (const std::string args : {"--help --bogus", "--bogus -h", "--seed x --help"}) {
    SCOPED_TRACE(args);
    const TRun run = Skirmo(args);
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(run.Out.starts_with("Usage: skirmo [OPTION]...\n")) << run.Out;
    EXPECT_EQ(run.Err, "");
  }
  const TRun version = Skirmo("--tournament a --version");
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, "skirmo 1.0.0\n");
  EXPECT_EQ(version.Err, "");
  EXPECT_TRUE(RunFolder().empty());
}

// A count of one is said in the singular, and a bot file whose lines are all
// refused (CR line ends: one line) is refused for that alone.
TEST_F(ExitStatus, MessagesCountOneInTheSingularAndSayARefusedFileOnce) {
  TScript oneTick;
  oneTick.Seed = 4;
  oneTick.Runs.push_back({1, 0});
  WriteScript("t1.txt", oneTick);
  // A row of a tournament's CSV with the fields changed.
  auto row = [](std::map<size_t, std::string> changed) {
    std::vector<std::string> f = {"0", "1", "3000", "a", "b", "1", "0", "3", "3", "10", "1", "0", "1", "3", "3", "9",
                                  "0", "a", "1", "77", "20", "", "", "skirmo --versus a b --seed 1 --ticks 3000"};
    for (const auto &[i, v] : changed) f[i] = v;
    std::string text;
    for (size_t i = 0; i < f.size(); ++i) text += (i ? "," : "") + f[i];
    return text + "\n";
  };
  std::ofstream(dir_ / "shots.csv") << CsvHeader() << row({{2, "1"}, {9, "2"}, {19, "1"}, {20, "1"}});
  std::ofstream(dir_ / "one.csv") << CsvHeader() << "0\n";
  std::ofstream(dir_ / "cr.bot") << "automaton A \"a\"\r  state 0 \"s\"\r    on e1 -> 0\r";
  const std::pair<std::string, std::string> cases[] = {
      {"--replay ../t1.txt --at 5",
       "skirmo: --at: '5' is not a tick of ../t1.txt, which has 1 tick (0 opens it at its start, 1 at its last "
       "tick)\n"},
      {"--table ../shots.csv",
       "../shots.csv:2: a game cannot have shots0 2: more than 1 shot in 1 tick (one every 9 ticks "
       "at most)\n"},
      {"--table ../one.csv", "../one.csv:2: 1 field where a game has 24\n"},
      {"--check ../cr.bot",
       "../cr.bot:1: a CR without LF: lines ended by CR alone are not read (end them with LF or CR LF)\n"},
  };
  for (const auto &[args, error] : cases) {
    SCOPED_TRACE(args);
    const TRun run = Skirmo(args);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, error);
  }
}

// Refused before anything is tried (without a display a window would fail
// with status 1) or written, wherever a bot file is named.
TEST_F(ExitStatus, ABotFileWithAnErrorIsRefusedBeforeAnything) {
  for (const std::string args :
       {"--bot ../bad.bot", "--bot ../bad.bot --seed 3 --record r.txt", "--bot ../bad.bot --headless ../game.txt",
        "--bot ../bad.bot --replay ../game.txt", "--versus builtin ../bad.bot",
        "--versus ../bad.bot builtin --headless ../game.txt", "--dot --bot ../bad.bot"}) {
    SCOPED_TRACE(args);
    const TRun run = Skirmo(args);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, BadBotError);
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(RunFolder().empty()) << "no log.txt, no recording";
  }
}

// A recording that carries a bot plays it, as --bot FILE plays it on the same
// keys; --bot given as well plays instead, and says so.
TEST_F(ExitStatus, AHeadlessRecordingPlaysTheBotItCarriesUnlessBotReplacesIt) {
  const TScript game = LoadScript((dir_ / "game.txt").string());
  TScript carried = game;
  carried.Bots[1] = TScriptBot{ReadFile(BotPath("hunter.bot")), {}};
  WriteScript("hunter-game.txt", carried);

  const std::string builtin = LogOf("--headless ../game.txt");
  const std::string hunter = LogOf("--headless ../hunter-game.txt");
  EXPECT_TRUE(hunter == LogOf("--bot " + BotPath("hunter.bot") + " --headless ../game.txt"))
      << "the recording's bot is the file's";
  EXPECT_FALSE(hunter == builtin) << "the hunter plays otherwise than the built-in bot";

  std::string said;
  const std::string replaced = LogOf("--bot " + BotPath("sniper.bot") + " --headless ../hunter-game.txt", &said);
  EXPECT_EQ(said, "skirmo: --bot " + BotPath("sniper.bot") +
                      " plays instead of the bot recorded in ../hunter-game.txt\n");
  EXPECT_TRUE(replaced == LogOf("--bot " + BotPath("sniper.bot") + " --headless ../game.txt"));
  EXPECT_FALSE(replaced == hunter);

  // A bot that is refused replaces nothing, and nothing says it would.
  for (const std::string args : {"--bot ../bad.bot --headless ../hunter-game.txt",
                                 "--versus ../bad.bot builtin --headless ../hunter-game.txt"}) {
    SCOPED_TRACE(args);
    const TRun refused = Skirmo(args);
    EXPECT_EQ(refused.Status, 2);
    EXPECT_EQ(refused.Err, BadBotError);
  }
}

// Two bots without a human: each bot's automaton lines say which bot wrote
// them, and a recording that carries both bots plays the same game. (The
// turret fires from the start: two bots that wait to see each other may stand
// all game long and say nothing.)
TEST_F(ExitStatus, VersusHeadlessPlaysTheTwoBotsAsARecordingOfThemDoes) {
  const std::string turret = BotPath("turret.bot");
  const std::string vs = LogOf("--versus " + BotPath("hunter.bot") + " " + turret + " --headless ../game.txt");
  // "\nБот0: Автомат \"", in Windows-1251.
  EXPECT_GT(Count(vs, "\n\xC1\xEE\xF2" "0: \xC0\xE2\xF2\xEE\xEC\xE0\xF2 \""), 10u);
  EXPECT_GT(Count(vs, "\n\xC1\xEE\xF2" "1: \xC0\xE2\xF2\xEE\xEC\xE0\xF2 \""), 10u);
  EXPECT_EQ(vs.find("\n\xC0\xE2\xF2\xEE\xEC\xE0\xF2 \""), std::string::npos) << "no automaton line without its bot";

  TScript both = LoadScript((dir_ / "game.txt").string());
  both.Bots[0] = TScriptBot{ReadFile(BotPath("hunter.bot")), {}};
  both.Bots[1] = TScriptBot{ReadFile(turret), {}};
  WriteScript("versus-game.txt", both);
  EXPECT_TRUE(LogOf("--headless ../versus-game.txt") == vs);

  std::string said;
  const std::string replaced =
      LogOf("--versus " + BotPath("sniper.bot") + " " + turret + " --headless ../versus-game.txt", &said);
  EXPECT_EQ(said, "skirmo: --versus " + BotPath("sniper.bot") + " " + turret +
                      " play instead of the bots recorded in ../versus-game.txt\n");
  EXPECT_TRUE(replaced == LogOf("--versus " + BotPath("sniper.bot") + " " + turret + " --headless ../game.txt"));
  EXPECT_FALSE(replaced == vs);
}

// ---- tournaments ----------------------------------------------------------------

// The table of a tournament's output: what follows the list of games, up to
// the line of the time it took.
std::string TableOf(const std::string &out) {
  const size_t from = out.starts_with("game ") ? out.find("\n\n") + 2 : 0;
  const size_t to = out.rfind("\n\n");
  return out.substr(from, to + 1 - from);
}

TEST_F(ExitStatus, ASmallTournamentPrintsItsTableAndEveryGamesCommandAndWritesNoLog) {
  const std::string hunter = BotPath("hunter.bot"), sniper = BotPath("sniper.bot");
  const TRun run =
      Skirmo("--tournament " + hunter + " builtin " + sniper + " --games 2 --ticks 300 --jobs 2 --csv t.csv --list");
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(RunFolder(), std::vector<std::string>{"t.csv"}) << "no log.txt";
  EXPECT_NE(run.Out.find("3 bots, 6 games of 300 ticks"), std::string::npos) << run.Out;
  EXPECT_TRUE(Lines(run.Out).back().starts_with("6 games in ")) << run.Out;

  // A row per game, and a line of the list with the command that plays it.
  const std::vector<std::string> rows = Lines(ReadFile(dir_ / "run" / "t.csv"));
  ASSERT_EQ(rows.size(), 7u);
  const std::vector<std::string> header = Fields(rows[0]);
  const auto column = [&header](const std::string &name) {
    return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  std::vector<std::string> listed;
  for (const std::string &line : Lines(run.Out))
    if (line.starts_with("game ")) listed.push_back(line);
  ASSERT_EQ(listed.size(), 6u) << run.Out;
  for (size_t i = 0; i < 6; ++i) {
    const std::vector<std::string> f = Fields(rows[i + 1]);
    ASSERT_EQ(f.size(), header.size()) << rows[i + 1];
    const std::string seed = f[column("seed")], bot0 = f[column("bot0")], bot1 = f[column("bot1")];
    // The program as it was started: no skirmo of the PATH is this one.
    const std::string command = SKIRMO_EXE " --versus " + bot0 + " " + bot1 + " --seed " + seed + " --ticks 300";
    EXPECT_EQ(f[column("command")], command);
    EXPECT_TRUE(listed[i].starts_with("game " + f[column("game")] + ": seed " + seed + ", ")) << listed[i];
    EXPECT_TRUE(listed[i].ends_with(": " + command)) << listed[i];

    // The game played alone with --headless --versus dies and is wounded as
    // its row says.
    std::ofstream(dir_ / "quiet.txt") << "seed " << seed << "\n300 -\n";
    const std::string log = LogOf("--versus " + bot0 + " " + bot1 + " --headless ../quiet.txt");
    for (int side : {0, 1}) {
      // "Игрок \"БотN\" был ", in Windows-1251.
      const std::string player = "\xC8\xE3\xF0\xEE\xEA \"\xC1\xEE\xF2" + std::to_string(side) + "\" \xE1\xFB\xEB ";
      const std::string n = std::to_string(side);
      EXPECT_EQ(std::to_string(Count(log, player + "\xF3\xE1\xE8\xF2")), f[column("deaths" + n)]) << "deaths";
      EXPECT_EQ(std::to_string(Count(log, player + "\xF0\xE0\xED\xE5\xED")), f[column("wounds_taken" + n)]);
    }
    fs::remove(dir_ / "run" / "log.txt");
  }

  // The rows alone give the same table.
  const TRun table = Skirmo("--table t.csv");
  EXPECT_EQ(table.Status, 0);
  EXPECT_EQ(table.Out, TableOf(run.Out));
}

TEST_F(ExitStatus, ATournamentsTableAndCsvAreTheSameOnAnyNumberOfThreads) {
  std::string tables[2], csvs[2];
  for (int i = 0; i < 2; ++i) {
    const std::string jobs = i == 0 ? "1" : "3";
    const TRun run = Skirmo("--tournament " + BotPath("hunter.bot") + " builtin " + BotPath("turret.bot") +
                            " --games 20 --ticks 400 --seed 9 --csv t.csv --jobs " + jobs);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(Lines(run.Out).back().find(" on " + jobs + (jobs == "1" ? " thread: " : " threads: ")), std::string::npos)
        << run.Out;
    tables[i] = TableOf(run.Out);
    csvs[i] = ReadFile(dir_ / "run" / "t.csv");
  }
  EXPECT_EQ(tables[0], tables[1]);
  EXPECT_EQ(csvs[0], csvs[1]);
  EXPECT_EQ(Lines(csvs[0]).size(), 61u);
}

// Stopped before its first game, with status 2 and nothing written.
TEST_F(ExitStatus, ATournamentWithABadBotOrBadNumbersIsRefused) {
  const std::pair<std::string, std::string> cases[] = {
      {"builtin ../bad.bot", BadBotError},
      {"../bad.bot builtin --games 4 --list", BadBotError},
      {"builtin " + BotPath("hunter.bot") + " --games 3",
       "skirmo: --games: 3 is odd: every seed is played twice, with the sides swapped\n"},
      {"builtin " + BotPath("hunter.bot") + " --games x", "skirmo: --games: 'x' is not a number in 2..1000000000\n"},
      {"builtin " + BotPath("hunter.bot") + " --ticks 0", "skirmo: --ticks: '0' is not a number in 1..1000000000\n"},
      {"builtin " + BotPath("hunter.bot") + " --jobs 0", "skirmo: --jobs: '0' is not a number in 1..1024\n"},
      {"builtin " + BotPath("hunter.bot") + " --seed 4294967295 --games 4",
       "skirmo: --seed 4294967295: 2 seeds from it run past 4294967295\n"},
      {"builtin builtin", "skirmo: --tournament: builtin is named twice\n"},
  };
  for (const auto &[args, error] : cases) {
    SCOPED_TRACE(args);
    const TRun run = Skirmo("--tournament " + args + " --csv t.csv");
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, error);
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(RunFolder().empty()) << "no CSV, no log.txt";
  }
}

// The program started with these arguments in run/, stdout to out.txt,
// stderr read through a pipe.
struct TChild {
  pid_t Pid = -1;
  int Err = -1;
};

TChild Start(const std::string &dir, const std::vector<std::string> &args) {
  int err[2];
  EXPECT_EQ(pipe(err), 0);
  const std::string out = dir + "/out.txt", run = dir + "/run";
  TChild child;
  child.Pid = fork();
  EXPECT_GE(child.Pid, 0);
  if (child.Pid == 0) {
    if (chdir(run.c_str()) != 0) _exit(127);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(err[1], 2);
    close(err[0]);
    std::vector<char *> argv{const_cast<char *>(SKIRMO_EXE)};
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(SKIRMO_EXE, argv.data());
    _exit(127);
  }
  close(err[1]);
  child.Err = err[0];
  return child;
}

// Reads the child's stderr up to the end of the first line that holds part.
std::string LineWith(const TChild &child, const std::string &part) {
  std::string line;
  char ch;
  while (read(child.Err, &ch, 1) == 1) {
    if (ch != '\n') {
      line += ch;
      continue;
    }
    if (line.find(part) != std::string::npos) return line;
    line.clear();
  }
  return line;
}

// Waits for the child to end (a minute at most: then it is killed and the
// test fails): its exit status, or -1; seconds is how long it took.
int Wait(const TChild &child, double *seconds = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  for (int i = 0; i < 6000 && waitpid(child.Pid, &status, WNOHANG) == 0; ++i) usleep(10000);
  if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (waitpid(child.Pid, &status, WNOHANG) == 0) {
    kill(child.Pid, SIGKILL);
    waitpid(child.Pid, &status, 0);
    ADD_FAILURE() << "still running a minute after the signal";
  }
  close(child.Err);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ctrl+C, SIGTERM and SIGHUP: the games under way are abandoned within a
// tick (a game here would last some ten minutes), no more start, the table
// of those played is printed, marked partial with the pairs each matchup
// played, and the CSV has exactly their rows; the exit status says which
// signal it was. A second Ctrl+C right after the first changes nothing.
TEST_F(ExitStatus, ASignalEndsATournamentWithThePartialTableItsCsvAndTheSignalsStatus) {
  const std::string hunter = BotPath("hunter.bot"), turret = BotPath("turret.bot");
  struct TCase {
    int Signal;
    bool Twice;
    int Status;
    const char *Words;
  } cases[] = {{SIGINT, false, 130, "Ctrl+C (SIGINT)"},
               {SIGTERM, false, 143, "SIGTERM"},
               {SIGHUP, false, 129, "SIGHUP"},
               {SIGINT, true, 130, "Ctrl+C (SIGINT)"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Words);
    fs::remove(dir_ / "run" / "t.csv");
    // Some seconds of games: the first progress line comes after a tenth.
    const TChild child = Start(dir_.string(), {"--tournament", "builtin", hunter, turret, "--games", "100", "--ticks",
                                               "20000", "--jobs", "2", "--csv", "t.csv"});
    EXPECT_EQ(LineWith(child, "skirmo: "), "skirmo: 300 games of 20000 ticks on 2 threads") << "the start";
    EXPECT_TRUE(LineWith(child, " of 300 games (").starts_with("skirmo: ")) << "a progress line";
    kill(child.Pid, c.Signal);
    if (c.Twice) {
      // Again and again while the first is answered (the games dropped, the
      // CSV written, the table printed), until the program ends.
      int status = 0, signals = 1;
      for (int i = 0; i < 20000 && waitpid(child.Pid, &status, WNOHANG) == 0; ++i, ++signals) {
        kill(child.Pid, c.Signal);
        usleep(500);
      }
      close(child.Err);
      ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal number " << signals;
      EXPECT_EQ(WEXITSTATUS(status), c.Status);
      std::printf("ended after %d of %s\n", signals, c.Words);
    } else {
      double seconds = 0;
      EXPECT_EQ(Wait(child, &seconds), c.Status);
      std::printf("ended %.3f s after %s\n", seconds, c.Words);
    }

    const std::string printed = ReadFile(dir_ / "out.txt");
    const std::vector<std::string> lines = Lines(printed);
    ASSERT_GT(lines.size(), 3u) << printed;
    const std::string stopped = "The table is partial: stopped by " + std::string(c.Words) + " after ";
    ASSERT_TRUE(lines[0].starts_with(stopped)) << printed;
    const int played = std::stoi(lines[0].substr(stopped.size()));
    EXPECT_TRUE(lines[0].starts_with(stopped + std::to_string(played) + " of 300 games; pairs played per matchup: "))
        << lines[0];
    EXPECT_GE(played, 30);
    EXPECT_LT(played, 300);
    EXPECT_TRUE(lines[1].starts_with("PARTIAL (stopped by " + std::string(c.Words))) << printed;
    EXPECT_TRUE(lines[2].starts_with("3 bots, " + std::to_string(played) + " games")) << printed;
    EXPECT_EQ(Lines(ReadFile(dir_ / "run" / "t.csv")).size(), static_cast<size_t>(played) + 1);
    EXPECT_EQ(RunFolder(), std::vector<std::string>{"t.csv"}) << "no log.txt";
    // The rows played give the same table, but for its mark.
    const std::string table = TableOf(printed.substr(printed.find('\n') + 1));
    const TRun again = Skirmo("--table t.csv");
    EXPECT_EQ(again.Out, table.substr(table.find('\n') + 1));
  }
}

// A game far longer than anyone waits for: the signal ends it within a tick.
TEST_F(ExitStatus, ASignalEndsAGameOfABillionTicksAtOnce) {
  const TChild child = Start(dir_.string(), {"--sprt", "0", "5", "builtin", BotPath("hunter.bot"), "--ticks",
                                             "1000000000", "--jobs", "2", "--csv", "t.csv"});
  EXPECT_EQ(LineWith(child, "skirmo: "), "skirmo: 100000 games of 1000000000 ticks on 2 threads");
  usleep(300000);
  kill(child.Pid, SIGTERM);
  double seconds = 0;
  EXPECT_EQ(Wait(child, &seconds), 143);
  std::printf("ended %.3f s after SIGTERM in the middle of a game of a billion ticks\n", seconds);
  EXPECT_LT(seconds, 10.0) << "not at the game's end";
  const std::string printed = ReadFile(dir_ / "out.txt");
  EXPECT_NE(printed.find("PARTIAL (stopped by SIGTERM after 0 of 100000 games; pairs played per matchup: 0): no game "
                         "finished.\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("Verdict: undecided after 0 games (stopped by SIGTERM after 0 of 100000 games"),
            std::string::npos)
      << printed;
  EXPECT_EQ(Lines(ReadFile(dir_ / "run" / "t.csv")).size(), 1u) << "the header alone";
}

// --time: stopped cleanly after that long, every matchup within a pair of
// the others; the status is that of a finished tournament.
TEST_F(ExitStatus, TimeStopsATournamentCleanly) {
  const TRun run = Skirmo("--tournament builtin " + BotPath("hunter.bot") + " " + BotPath("turret.bot") +
                          " --games 100000 --ticks 300 --time 1.5 --csv t.csv");
  EXPECT_EQ(run.Status, 0) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines[0].starts_with("The table is partial: stopped after --time 1.5 s after ")) << run.Out;
  EXPECT_NE(lines[0].find("pairs played per matchup: "), std::string::npos);
  const std::string table = TableOf(run.Out.substr(run.Out.find('\n') + 1));
  EXPECT_EQ(Skirmo("--table t.csv").Out, table.substr(table.find('\n') + 1));
}

// The sequential test: its verdict in words with its error rates, the LLR
// and its bounds, the Elo difference (sequential, and fixed-sample beside
// it), the pairs and the games, and its exit status: 0 when ELO1 is accepted,
// 3 when ELO0 is, 4 when --games runs out first; the same
// games, verdict and CSV for any number of threads.
TEST_F(ExitStatus, TheSequentialTestSaysItsVerdictInWordsAndInItsStatus) {
  fs::copy_file(BotPath("hunter.bot"), dir_ / "run" / "copy.bot");
  const std::string turret = BotPath("turret.bot"), hunter = BotPath("hunter.bot");
  struct TCase {
    std::string Args;
    int Status;
    std::string Verdict;
  } cases[] = {
      {"0 10 builtin " + turret, 0,
       "Verdict: ELO1 (+10) accepted against ELO0 (0): builtin is likely the stronger; alpha 0.05, beta 0.05\n"},
      {"0 10 " + hunter + " copy.bot", 3, "Verdict: ELO0 accepted: " + hunter + " is not shown to be stronger; alpha 0.05, beta 0.05\n"},
      {"0 10 builtin " + hunter + " --games 10", 4,
       "Verdict: undecided after 10 games (--games ran out); alpha 0.05, beta 0.05\n"},
      {"-5 2.5 builtin " + turret + " --alpha 0.1 --beta 0.2", 0,
       "Verdict: ELO1 (+2.5) accepted against ELO0 (-5): builtin is likely the stronger; alpha 0.1, beta 0.2\n"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Args);
    std::string outs[2], csvs[2];
    for (int i = 0; i < 2; ++i) {
      const TRun run = Skirmo("--sprt " + c.Args + " --ticks 1000 --csv t.csv --jobs " + (i ? "3" : "1"));
      EXPECT_EQ(run.Status, c.Status) << run.Err;
      EXPECT_NE(run.Out.find(c.Verdict), std::string::npos) << run.Out;
      EXPECT_NE(run.Out.find("\nLLR "), std::string::npos) << run.Out;
      if (c.Args.find("--alpha") == std::string::npos) {
        EXPECT_NE(run.Out.find(", bounds -2.944 and 2.944\n"), std::string::npos) << run.Out;
      }
      // The sequential estimates, and the fixed-sample ones beside them,
      // labelled; the built-in bot stops as soon as its LLR can against the
      // turret, which bounds its Elo difference from below only.
      const std::string estimate =
          c.Args.find(turret) != std::string::npos
              ? "Elo difference at least +"
              : "Elo difference 0.0 [0.0, 0.0] (95%), LOS 50.0%: sequential estimates, the stopping rule accounted for "
                "(median-unbiased; docs/statistics.md)\n";
      EXPECT_NE(run.Out.find("\n" + estimate), std::string::npos) << run.Out;
      EXPECT_NE(run.Out.find(": sequential estimates, the stopping rule accounted for ("), std::string::npos) << run.Out;
      EXPECT_NE(run.Out.find("docs/statistics.md)\nFixed-sample figures, as if "), std::string::npos) << run.Out;
      if (c.Args.find(turret) != std::string::npos) {
        EXPECT_NE(run.Out.find("(the test stopped about as soon as its LLR can, so how much stronger these games cannot "
                               "say; docs/statistics.md)\n"),
                  std::string::npos)
            << run.Out;
      }
      EXPECT_NE(run.Out.find("\nPairs LL LD DD+WL WD WW ("), std::string::npos) << run.Out;
      outs[i] = run.Out.substr(0, run.Out.rfind("\n\n"));
      csvs[i] = ReadFile(dir_ / "run" / "t.csv");
    }
    EXPECT_EQ(outs[0], outs[1]);
    EXPECT_EQ(csvs[0], csvs[1]);
    // The games played are whole pairs.
    EXPECT_EQ(Lines(csvs[0]).size() % 2, 1u);
  }
}

// --table adds up CSVs of disjoint games, and refuses a game given twice
// (the same file twice too) and games of different lengths.
TEST_F(ExitStatus, TableRefusesAGameGivenTwiceAndGamesOfOtherLengths) {
  const std::string bots = "builtin " + BotPath("turret.bot");
  ASSERT_EQ(Skirmo("--tournament " + bots + " --games 4 --ticks 300 --csv a.csv").Status, 0);
  ASSERT_EQ(Skirmo("--tournament " + bots + " --games 4 --ticks 300 --seed 3 --csv b.csv").Status, 0);
  ASSERT_EQ(Skirmo("--tournament " + bots + " --games 4 --ticks 200 --seed 5 --csv c.csv").Status, 0);
  const TRun all = Skirmo("--tournament " + bots + " --games 8 --ticks 300");
  EXPECT_EQ(Skirmo("--table a.csv b.csv").Out, TableOf(all.Out));
  const std::pair<std::string, std::string> cases[] = {
      {"a.csv a.csv",
       "skirmo: --table: a.csv:2 and a.csv:2 are the same game (seed 1, builtin in slot 0 against " + BotPath("turret.bot") +
           ", 300 ticks): a game given twice would count twice\n"},
      {"a.csv c.csv",
       "skirmo: --table: a.csv:2 is a game of 300 ticks, c.csv:2 one of 200: games of different lengths cannot be "
       "added up\n"},
  };
  for (const auto &[args, error] : cases) {
    const TRun run = Skirmo("--table " + args);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, error);
    EXPECT_EQ(run.Out, "");
  }
}

// A bot is its file, not the path that names it: the same file by two paths
// is refused as one bot named twice (a copy of it is another bot), and the
// same games in two CSVs, its path written otherwise in each, are one set of
// games given twice (the CSV carries each bot's hash).
TEST_F(ExitStatus, TheSameBotByTwoPathsIsOneBot) {
  fs::copy_file(BotPath("hunter.bot"), dir_ / "run" / "hunter.bot");
  const TRun twice = Skirmo("--tournament builtin hunter.bot ./hunter.bot --games 2 --ticks 100");
  EXPECT_EQ(twice.Status, 2);
  EXPECT_EQ(twice.Err, "skirmo: --tournament: hunter.bot and ./hunter.bot are the same file: one bot named twice\n");
  EXPECT_EQ(twice.Out, "");
  ASSERT_EQ(Skirmo("--tournament builtin hunter.bot --games 4 --ticks 300 --csv a.csv").Status, 0);
  ASSERT_EQ(Skirmo("--tournament builtin ./hunter.bot --games 4 --ticks 300 --csv b.csv").Status, 0);
  const TRun both = Skirmo("--table a.csv b.csv");
  EXPECT_EQ(both.Status, 2);
  EXPECT_EQ(both.Err.substr(0, 62), "skirmo: --table: a.csv:2 and b.csv:2 are the same game (seed 1");
  // Games on other seeds add up under one name, the first row's.
  ASSERT_EQ(Skirmo("--tournament builtin ./hunter.bot --games 4 --ticks 300 --seed 3 --csv c.csv").Status, 0);
  const TRun added = Skirmo("--table a.csv c.csv");
  EXPECT_EQ(added.Status, 0) << added.Err;
  EXPECT_NE(added.Out.find("2 bots, 8 games"), std::string::npos) << added.Out;
  EXPECT_EQ(added.Out.find("./hunter.bot"), std::string::npos) << added.Out;
  // The CSV of them all keeps each row's own name: it plays the game as the
  // row's run did.
  ASSERT_EQ(Skirmo("--table a.csv c.csv --csv all.csv").Status, 0);
  const std::string all = ReadFile(dir_ / "run" / "all.csv");
  EXPECT_NE(all.find(",./hunter.bot,"), std::string::npos) << all;
  EXPECT_NE(all.find(",hunter.bot,"), std::string::npos) << all;
}

class SprtCheck : public ExitStatus {};

// The test of a bot against its copy, on 20 first seeds: it must accept
// "stronger by 10 Elo" about as seldom as alpha (0.05) says: once in 20 at
// most by chance. And how many games the built-in bot needs to be found
// stronger than the turret.
TEST_F(SprtCheck, ABotAgainstItsCopyAndTheBuiltInBotAgainstTheTurret) {
  fs::copy_file(BotPath("hunter.bot"), dir_ / "run" / "copy.bot");
  int stronger = 0, weaker = 0;
  std::vector<int> games;
  for (int seed = 1; seed <= 20 * 1000; seed += 1000) {
    const TRun run = Skirmo("--sprt 0 10 " + BotPath("hunter.bot") + " copy.bot --seed " + std::to_string(seed));
    ASSERT_TRUE(run.Status == 0 || run.Status == 3) << run.Out << run.Err;
    (run.Status == 0 ? stronger : weaker)++;
    const size_t at = run.Out.find("Games played: ");
    ASSERT_NE(at, std::string::npos);
    games.push_back(std::stoi(run.Out.substr(at + 14)));
  }
  std::printf("a bot against its copy, 20 first seeds: ELO1 accepted %d times, ELO0 %d times; games:", stronger, weaker);
  for (int g : games) std::printf(" %d", g);
  std::printf("\n");
  EXPECT_LE(stronger, 1);
  for (const std::string seed : {"1", "1001", "2001"}) {
    const TRun run = Skirmo("--sprt 0 10 builtin " + BotPath("turret.bot") + " --seed " + seed);
    EXPECT_EQ(run.Status, 0) << run.Out;
    const size_t at = run.Out.find("Games played: ");
    ASSERT_NE(at, std::string::npos);
    std::printf("builtin against the turret, first seed %s: decided after %d games\n", seed.c_str(),
                std::stoi(run.Out.substr(at + 14)));
  }
}

// ---- files that are not what they should be ---------------------------------------

// A file the program reads that is no regular file is refused at once with
// status 2, never opened in a way that waits (a FIFO without a writer would
// hang the program) and never read without end (/dev/zero), also through a
// link; a folder too, for --table as well. The message says what kind of
// file was expected, and nothing is written.
TEST_F(ExitStatus, AnInputThatIsNoRegularFileIsRefusedAndNeverWaitedFor) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir_ / "zero");
  fs::create_symlink("fifo", dir_ / "fifo-link");
  fs::create_directory(dir_ / "folder");
  const std::pair<std::string, std::string> options[] = {
      {"--check ", "bot file"},        {"--bot ", "bot file"},        {"--versus builtin ", "bot file"},
      {"--tournament builtin ", "bot file"}, {"--headless ", "script"}, {"--replay ", "script"},
      {"--table ", "CSV"},
  };
  const std::pair<std::string, std::string> cases[] = {
      {"../fifo", "a FIFO"},
      {"../fifo-link", "a symbolic link to a FIFO"},
      {"/dev/zero", "a character device"},
      {"../zero", "a symbolic link to a character device"},
  };
  for (const auto &[option, noun] : options) {
    for (const auto &[path, what] : cases) {
      SCOPED_TRACE(option + path);
      const TRun run = Skirmo(option + path, "timeout 20 ");
      EXPECT_EQ(run.Status, 2);
      EXPECT_EQ(run.Err, path + ": cannot open: " + what + "; a " + noun + " must be a regular file\n");
      EXPECT_EQ(run.Out, "");
    }
    const TRun folder = Skirmo(option + "../folder");
    EXPECT_EQ(folder.Status, 2) << option;
    EXPECT_EQ(folder.Err, "../folder: cannot open: Is a directory\n") << option;
  }
  EXPECT_TRUE(RunFolder().empty()) << "nothing written";
}

// A word in single quotes for the shell, whatever it holds.
std::string Quoted(const std::string &word) {
  std::string out = "'";
  for (char ch : word) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

// Bot paths with every byte a shell or a CSV reads otherwise: the CSV holds
// them (quoted fields spanning lines), --table reads them back as the same
// games, and the command column, said to a POSIX shell, names exactly those
// files (a stand-in for skirmo prints what it is given).
TEST_F(ExitStatus, BotPathsOfAnyBytesSurviveTheCsvAndItsCommands) {
  const std::vector<std::string> names = {"new\nline.bot", "a \"quoted\", 'odd' $HOME `x` name.bot", "-dash.bot",
                                          "cr\r\nlf\r.bot"};
  std::string args = "--tournament builtin";
  for (const std::string &name : names) {
    std::ofstream(dir_ / "run" / name) << ReadFile(BotPath("hunter.bot"));
    args += " " + Quoted(name);
  }
  const TRun run = Skirmo(args + " --games 2 --ticks 200 --csv t.csv --list");
  ASSERT_EQ(run.Status, 0) << run.Err;
  const TRun table = Skirmo("--table t.csv");
  EXPECT_EQ(table.Status, 0) << table.Err;
  EXPECT_EQ(table.Out, TableOf(run.Out.substr(run.Out.find("\n\n") + 2)));

  const std::vector<TGameRecord> games = ReadCsvFile((dir_ / "run" / "t.csv").string());
  ASSERT_EQ(games.size(), 20u);
  std::set<std::string> seen;
  for (const TGameRecord &g : games) {
    for (const std::string &bot : g.Bots) seen.insert(bot);
    // The command, with a shell function for skirmo that prints its words.
    const std::string script = "skirmo() { printf '%s\\0' \"$@\"; }; " + WatchCommand(g);
    const std::string file = (dir_ / "words").string();
    const std::string command = "cd '" + (dir_ / "run").string() + "' && sh -c " + Quoted(script) + " >'" + file + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << script;
    std::vector<std::string> words;
    std::istringstream in(ReadFile(file));
    for (std::string word; std::getline(in, word, '\0');) words.push_back(word);
    ASSERT_EQ(words.size(), 7u) << script;
    EXPECT_EQ(words[0], "--versus");
    EXPECT_EQ(words[3], "--seed");
    EXPECT_EQ(words[4], std::to_string(g.Seed));
    EXPECT_EQ(words[5], "--ticks");
    EXPECT_EQ(words[6], "200");
    for (int side : {0, 1}) {
      if (g.Bots[side] == "builtin") {
        EXPECT_EQ(words[1 + side], "builtin");
        continue;
      }
      EXPECT_TRUE(!words[1 + side].starts_with("-")) << "read as an option";
      EXPECT_TRUE(fs::equivalent(dir_ / "run" / words[1 + side], dir_ / "run" / g.Bots[side])) << words[1 + side];
    }
  }
  std::set<std::string> expected(names.begin(), names.end());
  expected.insert("builtin");
  EXPECT_EQ(seen, expected);
}

// The commands printed run when pasted: they name skirmo when the first
// skirmo of the PATH is this program (a link to it counts), else the path the
// program was started by; --list, the CSV, --evolve's game to watch alike.
TEST_F(ExitStatus, PrintedCommandsNameSkirmoWhenThePathFindsThisProgramElseItsPath) {
  const fs::path bin = dir_ / "bin", other = dir_ / "other";
  fs::create_directories(bin);
  fs::create_directories(other);
  fs::create_symlink(SKIRMO_EXE, bin / "skirmo");
  std::ofstream(other / "skirmo") << "#!/bin/sh\necho another program\n";
  fs::permissions(other / "skirmo", fs::perms::owner_all);
  fs::create_symlink(SKIRMO_EXE, dir_ / "run" / "sk");
  const std::string tournament = "--tournament builtin " + BotPath("turret.bot") + " --games 2 --ticks 50 --list";
  // The first command of --list, and of the CSV.
  auto commands = [&](const std::string &run) {
    const std::string command = "cd '" + (dir_ / "run").string() + "' && " + run + " " + tournament +
                                " --csv t.csv >'" + (dir_ / "out.txt").string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::string out = ReadFile(dir_ / "out.txt");
    const std::string line = out.substr(0, out.find('\n'));
    const std::vector<TGameRecord> games = ReadCsvFile((dir_ / "run" / "t.csv").string());
    EXPECT_FALSE(games.empty());
    const std::vector<std::string> rows = Lines(ReadFile(dir_ / "run" / "t.csv"));
    return std::make_pair(line.substr(line.find(": ", line.find("(slot 1)")) + 2), Fields(rows.at(1)).back());
  };
  const std::string tail = " --versus builtin " + BotPath("turret.bot") + " --seed 1 --ticks 50";
  const struct {
    std::string Run, Word;
  } cases[] = {
      {"PATH='" + bin.string() + "':\"$PATH\" skirmo", "skirmo"},
      {"PATH='" + bin.string() + "':\"$PATH\" " SKIRMO_EXE, "skirmo"},
      {"PATH='" + other.string() + "':'" + bin.string() + "':\"$PATH\" " SKIRMO_EXE, SKIRMO_EXE},
      {"PATH='" + other.string() + "':\"$PATH\" ./sk", "./sk"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Run);
    const auto [listed, csv] = commands(c.Run);
    EXPECT_EQ(listed, c.Word + tail);
    EXPECT_EQ(csv, c.Word + tail);
  }
  // The game to watch of --evolve, from a PATH that finds it.
  const std::string command = "cd '" + (dir_ / "run").string() + "' && PATH='" + bin.string() +
                              "':\"$PATH\" skirmo --evolve builtin --generations 1 --population 2 --games 2 --ticks "
                              "100 --jobs 1 --out e.bot >'" + (dir_ / "out.txt").string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string out = ReadFile(dir_ / "out.txt");
  EXPECT_NE(out.find("(skirmo --check e.bot explains it)"), std::string::npos) << out;
  EXPECT_NE(ReadFile(dir_ / "run" / "e.bot").find("# Command: skirmo --evolve builtin "), std::string::npos);
}

// A script and a CSV at paths with a line end and quotes in them read as any
// other.
TEST_F(ExitStatus, InputsAtPathsOfAnyBytesAreRead) {
  const std::string script = "a \"game\"\nof 'mine'.txt";
  fs::copy_file(dir_ / "game.txt", dir_ / script);
  const std::string log = LogOf("--headless ../game.txt");
  EXPECT_TRUE(LogOf("--headless " + Quoted("../" + script)) == log);
  const std::string csv = "t,\n\"1\".csv";
  const TRun run = Skirmo("--tournament builtin " + BotPath("hunter.bot") + " --games 2 --ticks 100 --csv " + Quoted(csv));
  ASSERT_EQ(run.Status, 0) << run.Err;
  const TRun table = Skirmo("--table " + Quoted(csv));
  EXPECT_EQ(table.Status, 0) << table.Err;
  EXPECT_EQ(table.Out, TableOf(run.Out));
}

// A CSV that cannot be saved at the end of a tournament (here its name has
// become a folder while the games were played) goes to a file of its own, and
// the message says it is the CSV: no game is lost; the exit status is 1.
TEST_F(ExitStatus, ACsvThatCannotBeSavedGoesToAFileOfItsOwn) {
  fs::create_directory(dir_ / "tmp");
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  const std::string out = (dir_ / "out.txt").string(), run = (dir_ / "run").string(), tmp = (dir_ / "tmp").string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(run.c_str()) != 0) _exit(127);
    setenv("TMPDIR", tmp.c_str(), 1);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(err[1], 2);
    close(err[0]);
    const std::string hunter = BotPath("hunter.bot");
    execl(SKIRMO_EXE, SKIRMO_EXE, "--tournament", "builtin", hunter.c_str(), "--games", "20", "--ticks", "30000",
          "--jobs", "1", "--csv", "t.csv", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(err[1]);
  // The first progress line says the games are under way: the check of
  // t.csv is behind.
  std::string said;
  char ch;
  while (said.find('\n') == std::string::npos && read(err[0], &ch, 1) == 1) said += ch;
  fs::create_directory(dir_ / "run" / "t.csv");
  while (read(err[0], &ch, 1) == 1) said += ch;
  close(err[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::vector<std::string> kept;
  for (const auto &e : fs::directory_iterator(dir_ / "tmp")) kept.push_back(e.path().string());
  ASSERT_EQ(kept.size(), 1u) << said;
  EXPECT_TRUE(fs::path(kept[0]).filename().string().starts_with("skirmo-tournament-")) << kept[0];
  const std::vector<std::string> lines = Lines(said);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "skirmo: the CSV was not saved to t.csv: Is a directory; it is in " + kept[0]);
  EXPECT_EQ(Lines(ReadFile(kept[0])).size(), 21u) << "the header and every game";
  EXPECT_TRUE(fs::is_empty(dir_ / "run" / "t.csv"));
  EXPECT_EQ(RunFolder(), std::vector<std::string>{"t.csv"}) << "no temporary file left";
}

// A trace is written beside its target as the game goes; when the target
// cannot be replaced at the end (here a folder put there mid-run), the
// message says that it was the trace, the status is 1, log.txt is whole and
// no temporary file is left.
TEST_F(ExitStatus, ATraceThatCannotBeSavedSaysItWasTheTrace) {
  WriteScript("long.txt", AggressiveScript(7, 50000));
  const std::string err = (dir_ / "err.txt").string(), run = (dir_ / "run").string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(run.c_str()) != 0) _exit(127);
    const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    execl(SKIRMO_EXE, SKIRMO_EXE, "--headless", "../long.txt", "--trace", "t.csv", static_cast<char *>(nullptr));
    _exit(127);
  }
  // The first rows in the temporary file beside t.csv say the game is under
  // way (the check of t.csv before the start leaves an empty one for a moment).
  const auto underWay = [&] {
    for (const std::string &name : RunFolder()) {
      std::error_code error;
      if (name.starts_with(".skirmo-") && fs::file_size(dir_ / "run" / name, error) > 0 && !error) return true;
    }
    return false;
  };
  int status = 0;
  bool ended = false;
  while (!underWay() && !ended) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    usleep(200);
  }
  ASSERT_FALSE(ended) << "the run ended before its trace was seen: " << ReadFile(err);
  ASSERT_TRUE(fs::create_directory(dir_ / "run" / "t.csv")) << "the trace was in place before the folder";
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadFile(err), "skirmo: the trace was not saved to t.csv: Is a directory\n");
  EXPECT_TRUE(fs::is_empty(dir_ / "run" / "t.csv"));
  EXPECT_EQ(RunFolder(), (std::vector<std::string>{"log.txt", "t.csv"})) << "no temporary file left";
  const std::string log = ReadFile(dir_ / "run" / "log.txt");
  EXPECT_TRUE(log == LogOf("--headless ../long.txt")) << "log.txt is whole";
}

// The largest bot file (1 MiB, no last line end) is read as a bot wherever a
// bot is named, and as a script or a CSV it is refused at its first line,
// with status 2.
TEST_F(ExitStatus, TheLargestBotFileIsABotAndNeitherAScriptNorACsv) {
  std::string text = "automaton A \"a\"\n  state 0 \"s\"\n    on e3 -> 0\n";
  while (text.size() < 1024 * 1024 - 100) text += "#" + std::string(98, 'x') + "\n";
  text += "#" + std::string(1024 * 1024 - text.size() - 1, 'x');
  ASSERT_EQ(text.size(), 1024u * 1024u);
  std::ofstream(dir_ / "big.bot", std::ios::binary) << text;
  const TRun check = Skirmo("--check ../big.bot");
  EXPECT_EQ(check.Status, 0) << check.Err;
  EXPECT_TRUE(check.Out.starts_with("../big.bot: no errors; ")) << check.Out;
  const TRun played = Skirmo("--versus ../big.bot builtin --headless ../game.txt");
  EXPECT_EQ(played.Status, 0) << played.Err;
  const TRun script = Skirmo("--headless ../big.bot");
  EXPECT_EQ(script.Status, 2);
  EXPECT_EQ(script.Err, "../big.bot:1: 'automaton' starts no line of a script: a line is 'seed N', 'COUNT KEYS' (as "
                        "'30 UF'), a bot line or a comment starting with '#'\n");
  const TRun csv = Skirmo("--table ../big.bot");
  EXPECT_EQ(csv.Status, 2);
  EXPECT_TRUE(csv.Err.starts_with("../big.bot:1: not the header of a tournament's games")) << csv.Err;
}

// ---- --evolve ---------------------------------------------------------------------

// The bot of a file with its comments, for comparing bots written with
// other comments.
std::shared_ptr<const TBotRules> BotIn(const fs::path &file) { return LoadBot(file.string()); }

// The lines of a text that start with part.
std::vector<std::string> LinesWith(const std::string &text, const std::string &part) {
  std::vector<std::string> found;
  for (const std::string &line : Lines(text))
    if (line.starts_with(part)) found.push_back(line);
  return found;
}

// A tiny search: its progress, the held-out table, the file written with
// what it came from in its comments, --check clean, reading back as the best
// bot of the last generation kept in --keep; the same file byte for byte on
// any number of threads.
TEST_F(ExitStatus, EvolveWritesABotThatChecksCleanTheSameOnAnyNumberOfThreads) {
  const std::string tiny = "--evolve builtin " + BotPath("hunter.bot") +
                           " --population 4 --generations 2 --games 2 --ticks 200 --seed 5 --out e.bot";
  const TRun run = Skirmo(tiny + " --jobs 1 --keep kept/generations");
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(LinesWith(run.Err, "skirmo: evolving a bot from builtin against builtin, " + BotPath("hunter.bot") +
                                   ": 2 generations of 4 bots, 16 games of 200 ticks a generation, on 1 thread"),
            std::vector<std::string>(1, Lines(run.Err)[0]));
  EXPECT_EQ(LinesWith(run.Err, "skirmo: generation ").size(), 2u) << run.Err;
  EXPECT_TRUE(LinesWith(run.Err, "skirmo: generation 2 of 2: best ")[0].ends_with(" games per second")) << run.Err;
  // The answer: the best of one of the generations, chosen on the
  // validation seeds.
  const std::regex answer("^Evolved from builtin against builtin, " + BotPath("hunter.bot") +
                          ": the best of generation ([12]) of 2\nScore on the search's seeds: [^\n]*\n"
                          "Score on the validation seeds: [0-9.]+% \\([^)]* Elo \\[[-+0-9., ]*\\]\\) in 8 games against the "
                          "opponents on seeds [0-9]+ to [0-9]+ \\(each twice, the sides swapped\\), the best of "
                          "[12] candidates? \\(each generation's best\\)\n\n");
  std::smatch answered;
  ASSERT_TRUE(std::regex_search(run.Out, answered, answer)) << run.Out;
  const std::string generation = answered[1];
  const std::vector<std::string> heldHeader = LinesWith(run.Out, "opponent");
  // The evolved bot's table, then the starting bot's on the same seeds.
  ASSERT_EQ(heldHeader.size(), 2u) << run.Out;
  EXPECT_EQ(LinesWith(run.Out, "builtin    ").size(), 2u) << run.Out;
  EXPECT_NE(run.Out.find("\nThe bot it started from, builtin, on the same seeds:\n\nopponent "), std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("Held out: 10 seed pairs against each opponent, seeds "), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("The evolved bot is in e.bot (" SKIRMO_EXE " --check e.bot explains it).\n"),
            std::string::npos);

  const std::string text = ReadFile(dir_ / "run" / "e.bot");
  const std::vector<std::string> comments = LinesWith(text, "#");
  ASSERT_GE(comments.size(), 11u) << text;
  EXPECT_EQ(comments[0], "# A bot evolved by skirmo --evolve to beat builtin, " + BotPath("hunter.bot") +
                             ", starting from builtin.");
  EXPECT_EQ(comments[1], "# Command: " SKIRMO_EXE " --evolve builtin " + BotPath("hunter.bot") +
                             " --from builtin --generations 2 --population 4 --games 2 --seed 5 --ticks 200 --out e.bot"
                             " --keep kept/generations");
  EXPECT_EQ(comments[2], "# The best of generation " + generation + " of 2.");
  EXPECT_TRUE(comments[3].starts_with("# Score on the search's seeds: ")) << comments[3];
  EXPECT_TRUE(comments[4].starts_with("# Score on the validation seeds: ")) << comments[4];
  EXPECT_TRUE(comments[5].starts_with("# Held out: 10 seed pairs against each opponent, seeds ")) << comments[5];
  EXPECT_TRUE(comments[6].starts_with("#   builtin: pairs LL LD DD+WL WD WW ")) << comments[6];
  EXPECT_TRUE(comments[7].starts_with("#   " + BotPath("hunter.bot") + ": pairs LL LD DD+WL WD WW ")) << comments[7];
  EXPECT_NE(comments[7].find(", Elo "), std::string::npos);
  EXPECT_NE(comments[7].find(", LOS "), std::string::npos);
  EXPECT_EQ(comments[8], "# The bot it started from, builtin, on the same seeds:");
  EXPECT_TRUE(comments[9].starts_with("#   builtin: pairs LL LD DD+WL WD WW ")) << comments[9];
  const TRun check = Skirmo("--check e.bot");
  EXPECT_EQ(check.Status, 0) << check.Err;
  EXPECT_TRUE(check.Out.starts_with("e.bot: no errors; ")) << check.Out;

  // The best of the generation chosen, kept with comments of its own.
  const fs::path kept = dir_ / "run" / "kept" / "generations";
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(kept)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"generation-0001.bot", "generation-0002.bot"}));
  EXPECT_TRUE(SameBot(*BotIn(kept / ("generation-000" + generation + ".bot")), *BotIn(dir_ / "run" / "e.bot")));
  EXPECT_TRUE(ReadFile(kept / "generation-0001.bot").starts_with("# The best bot of generation 1 of a search"));

  for (const char *jobs : {"2", "3"}) {
    SCOPED_TRACE(jobs);
    fs::remove(dir_ / "run" / "e.bot");
    const TRun again = Skirmo(tiny + " --jobs " + jobs + " --keep kept/generations");
    ASSERT_EQ(again.Status, 0) << again.Err;
    EXPECT_EQ(ReadFile(dir_ / "run" / "e.bot"), text);
    EXPECT_EQ(again.Out, run.Out);
  }
}

// Bad command lines are refused before anything is played or written.
TEST_F(ExitStatus, EvolveRefusesABadCommandLineBeforeAnything) {
  std::ofstream(dir_ / "run" / "opponent.bot") << ReadFile(BotPath("hunter.bot"));
  std::ofstream(dir_ / "run" / "file") << "a file\n";
  const std::pair<std::string, std::string> cases[] = {
      {"--evolve builtin", "skirmo: --evolve needs --out FILE: the file the evolved bot is written to\n"},
      {"--evolve builtin --out e.bot --games 3",
       "skirmo: --games: 3 is odd: every seed is played twice, with the sides swapped\n"},
      {"--evolve builtin --out e.bot --population 1",
       "skirmo: --population: 1 is too few: the search keeps the best bots and needs room for a child of them (at "
       "least 2)\n"},
      {"--evolve builtin --out e.bot --generations 0", "skirmo: --generations: '0' is not a number in 1..1000000000\n"},
      {"--evolve missing.bot --out e.bot", "missing.bot: cannot open: No such file or directory\n"},
      {"--evolve builtin --from ../bad.bot --out e.bot", BadBotError},
      {"--evolve opponent.bot --out opponent.bot",
       "skirmo: --out opponent.bot: the same file as the bot file opponent.bot, which the run reads\n"},
      {"--evolve builtin --from opponent.bot --out opponent.bot",
       "skirmo: --out opponent.bot: the same file as the bot file opponent.bot, which the run reads\n"},
      {"--evolve builtin builtin --out e.bot", "skirmo: --evolve: builtin is named twice\n"},
      {"--evolve builtin --out e.bot --keep file", "skirmo: --keep file: not a folder\n"},
      {"--evolve builtin --out e.bot --keep file/kept",
       "skirmo: --keep file/kept: cannot create the folder file/kept: Not a directory\n"},
      {"--evolve builtin --out e.bot --csv t.csv", "skirmo: --csv cannot be combined with --evolve\n"},
      {"--tournament builtin builtin --out e.bot", "skirmo: --out cannot be combined with --tournament\n"},
      {"--out e.bot", "skirmo: --out needs --evolve\n"},
  };
  for (const auto &[args, error] : cases) {
    SCOPED_TRACE(args);
    const TRun run = Skirmo(args);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, error);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(RunFolder(), (std::vector<std::string>{"file", "opponent.bot"})) << "nothing written";
    EXPECT_EQ(ReadFile(dir_ / "run" / "opponent.bot"), ReadFile(BotPath("hunter.bot")));
  }
}

// Ctrl+C, SIGTERM and SIGHUP: the search stops within a tick of the games
// under way and the best bot of the last generation played is written,
// without the held-out measurement, which says so; the status is the
// signal's. Stopped before any generation was played, nothing is written.
TEST_F(ExitStatus, ASignalEndsASearchWithTheBestBotSoFar) {
  const struct {
    int Signal, Status;
    const char *Words;
  } cases[] = {{SIGINT, 130, "Ctrl+C (SIGINT)"}, {SIGTERM, 143, "SIGTERM"}, {SIGHUP, 129, "SIGHUP"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Words);
    fs::remove(dir_ / "run" / "e.bot");
    const TChild child = Start(dir_.string(), {"--evolve", "builtin", "--population", "4", "--games", "2",
                                               "--generations", "1000000", "--jobs", "2", "--out", "e.bot"});
    EXPECT_TRUE(LineWith(child, "skirmo: evolving a bot from builtin against builtin").starts_with("skirmo: "));
    EXPECT_TRUE(LineWith(child, "skirmo: generation 2 of 1000000: ").starts_with("skirmo: generation 2"));
    kill(child.Pid, c.Signal);
    double seconds = 0;
    EXPECT_EQ(Wait(child, &seconds), c.Status);
    std::printf("ended %.3f s after %s\n", seconds, c.Words);
    const std::string printed = ReadFile(dir_ / "out.txt");
    EXPECT_NE(printed.find("The held-out measurement was skipped: stopped by " + std::string(c.Words) + ".\n"),
              std::string::npos)
        << printed;
    const std::string text = ReadFile(dir_ / "run" / "e.bot");
    EXPECT_NE(text.find("\n# Held out: not measured (stopped by " + std::string(c.Words) + ").\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\n# Score on the validation seeds: not measured (stopped by " + std::string(c.Words) +
                        "): the last generation's best.\n"),
              std::string::npos)
        << text;
    const std::vector<std::string> from = LinesWith(text, "# The best of generation ");
    ASSERT_EQ(from.size(), 1u) << text;
    EXPECT_TRUE(from[0].ends_with(" of 1000000 (the search stopped by " + std::string(c.Words) + ").")) << from[0];
    EXPECT_GE(std::stoi(from[0].substr(std::string("# The best of generation ").size())), 2);
    const TRun check = Skirmo("--check e.bot");
    EXPECT_EQ(check.Status, 0) << check.Err;
    EXPECT_TRUE(check.Out.starts_with("e.bot: no errors; ")) << check.Out;
    EXPECT_EQ(RunFolder(), std::vector<std::string>{"e.bot"}) << "no log.txt";
  }
  // Games of a billion ticks: no generation is ever played to its end.
  fs::remove(dir_ / "run" / "e.bot");
  const TChild child = Start(dir_.string(), {"--evolve", "builtin", "--population", "2", "--games", "2", "--ticks",
                                             "1000000000", "--jobs", "2", "--out", "e.bot"});
  EXPECT_TRUE(LineWith(child, "skirmo: evolving").starts_with("skirmo: evolving"));
  usleep(300000);
  kill(child.Pid, SIGTERM);
  EXPECT_EQ(Wait(child), 143);
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), "");
  EXPECT_TRUE(RunFolder().empty());
}

// --time: the search ends after that long and the held-out measurement
// follows; the status is that of a finished search. Each run takes a few
// seconds: one still running after 30 s is killed, and fails.
TEST_F(ExitStatus, TimeEndsASearchAndTheHeldOutMeasurementFollows) {
  const auto bounded = [this](const std::string &args) {
    const TRun run = Skirmo(args, "timeout -s KILL 30 ");
    EXPECT_NE(run.Status, 128 + SIGKILL) << "skirmo " << args << ": still running after 30 s, killed";
    return run;
  };
  const TRun run = bounded("--evolve builtin --population 4 --games 2 --ticks 300 --generations 1000000 --time 1.5 "
                           "--out e.bot");
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find(" of 1000000, the search stopped after --time 1.5 s\n"), std::string::npos) << run.Out;
  // The held-out tables: the evolved bot's, the starting bot's.
  EXPECT_EQ(LinesWith(run.Out, "builtin    ").size(), 2u) << "the held-out tables: " << run.Out;
  EXPECT_EQ(LinesWith(run.Out, "Score on the validation seeds: ").size(), 1u) << run.Out;
  const std::string text = ReadFile(dir_ / "run" / "e.bot");
  EXPECT_EQ(LinesWith(text, "#   builtin: pairs LL LD DD+WL WD WW ").size(), 2u) << text;
  EXPECT_EQ(Skirmo("--check e.bot").Status, 0);
  // Too short for a generation: nothing evaluated, nothing written.
  fs::remove(dir_ / "run" / "e.bot");
  const TRun none = bounded("--evolve builtin --population 2 --games 2 --ticks 1000000000 --time 0.3 --out e.bot");
  EXPECT_EQ(none.Status, 1);
  EXPECT_EQ(LinesWith(none.Err, "skirmo: stopped after --time 0.3 s before the first generation was played to its end: "
                                "no bot was evaluated, nothing written to e.bot"),
            std::vector<std::string>(1, Lines(none.Err).back()));
  EXPECT_TRUE(RunFolder().empty());
}

}  // namespace

// A bot at a path of 4,000 bytes: every line of a tournament, a sequential
// test and a search that names it names it whole, with the rest of the line
// after it.
TEST_F(ExitStatus, ABotPathOfFourThousandBytesIsPrintedWholeInEveryLine) {
  std::string path;
  while (path.size() < 3800) path += std::string(200, 'd') + "/";
  fs::create_directories(dir_ / "run" / path);
  path += std::string(4000 - path.size() - 4, 'b') + ".bot";
  ASSERT_EQ(path.size(), 4000u);
  std::ofstream(dir_ / "run" / path) << ReadFile(BotPath("hunter.bot"));
  const std::vector<std::pair<std::string, std::string>> runs = {
      {"--tournament builtin " + path + " --games 2 --ticks 100", "Elo"},
      {"--sprt 0 10 " + path + " builtin --games 4 --ticks 100", "beta 0.05"},
      {"--evolve " + path + " --generations 1 --population 2 --games 2 --ticks 100 --out e.bot", "LOS"},
  };
  for (const auto &[args, word] : runs) {
    const TRun run = Skirmo(args);
    EXPECT_LT(run.Status, 5) << args << ": " << run.Err;
    size_t named = 0;
    for (const std::string &line : Lines(run.Out + run.Err)) {
      if (line.find("ddddd") == std::string::npos) continue;
      ++named;
      EXPECT_NE(line.find(path), std::string::npos) << args << ": the path is cut in " << line.substr(0, 80) << "...";
    }
    EXPECT_GT(named, 0u) << args;
    // The line that heads the run or its table goes on after the path.
    EXPECT_NE((run.Out + run.Err).find(word), std::string::npos) << args;
  }
  const TRun sprt = Skirmo("--sprt 0 10 " + path + " builtin --games 4 --ticks 100");
  EXPECT_NE(sprt.Out.find("SPRT of " + path + " against builtin: ELO0 0 against ELO1 10 (logistic Elo), alpha 0.05, beta 0.05\n"),
            std::string::npos);
}
