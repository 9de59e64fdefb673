/*
 * Settles what a command line names before a run starts: the bots to load, the word to print in
 * commands, the number of threads and whether an output path may be written. A bot that cannot be
 * loaded and an output that cannot be used both end in ERefused, which carries the message to
 * show. The functions keep no state between calls.
 */
#include "app/program.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include "bot/botfile.h"
#include "bot/builtin.h"
#include "base/safe_write.h"
#include "tournament/tournament.h"

std::shared_ptr<const TBotRules> BotOf(const std::string &path) {
  if (path == BuiltinBotWord) return BuiltinBotShared();
  try {
    return LoadBot(path);
  } catch (const EBotError &e) {
    throw ERefused{e.what()};
  }
}

std::string ProgramWord(const std::string &argv0) {
  struct stat self {};
  // Device and inode identify the running program, so a symlink or a second path to the same file
  // still matches below.
  if (stat("/proc/self/exe", &self) != 0) return argv0.empty() ? "skirmo" : ShellWord(argv0);
  // The shell runs the first skirmo of the PATH that may be run.
  const char *path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  while (path) {
    const size_t colon = dirs.find(':');
    // An empty PATH entry means the current folder: "/a::/b" is tried as /a, then ".", then /b.
    const std::string dir(dirs.substr(0, colon));
    const std::string candidate = (dir.empty() ? "." : dir) + "/skirmo";
    struct stat found {};
    if (stat(candidate.c_str(), &found) == 0 && S_ISREG(found.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      if (found.st_dev == self.st_dev && found.st_ino == self.st_ino) return "skirmo";
      // A different runnable skirmo comes first, so the bare word would start that one; later
      // folders cannot change this.
      break;
    }
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  if (argv0.find('/') != std::string::npos) return ShellWord(argv0);
  // Started by a name without a folder that the PATH does not give: where it is.
  std::string where(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", where.data(), where.size());
  // readlink cuts a long path without an error, so a result that fills the buffer counts as
  // failed.
  if (n <= 0 || static_cast<size_t>(n) >= where.size()) return ShellWord(argv0.empty() ? "skirmo" : argv0);
  where.resize(static_cast<size_t>(n));
  return ShellWord(where);
}

unsigned DefaultJobs() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The call fails when the kernel's CPU mask is larger than cpu_set_t; the fallback may report 0,
  // hence the floor of 1.
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// The files the run reads or appends to, which none of its outputs may
// replace.
std::vector<TRunFile> RunFiles(const TOptions &o) {
  std::vector<TRunFile> files;
  auto bot = [&files](const std::string &path) {
    // The built-in bot's word names no file, so it protects no path.
    if (path != BuiltinBotWord) files.push_back({path, "the bot file " + path + ", which the run reads"});
  };
  if (!o.Bot.empty()) bot(o.Bot);
  for (const std::string &path : o.Versus) bot(path);
  for (const std::string &path : o.Tournament) bot(path);
  for (const std::string &path : o.SprtBots) bot(path);
  for (const std::string &path : o.Evolve) bot(path);
  if (!o.Evolve.empty()) bot(o.From);
  if (!o.Simplify.empty()) bot(o.Simplify);
  for (const std::string &path : {o.Replay, o.Headless})
    if (!path.empty()) files.push_back({path, "the script " + path + ", which the run plays"});
  for (const std::string &path : o.Table) files.push_back({path, "the CSV " + path + ", which the run reads"});
  // A tournament, a test, a search and a table write no log.txt.
  if (o.Tournament.empty() && !o.Sprt && o.Evolve.empty() && o.Table.empty())
    files.push_back({"log.txt", "log.txt, which the run appends to"});
  return files;
}

}  // namespace

void CheckOutput(const char *option, const std::string &path, const TOptions &o) {
  // An empty path means the option was not given.
  if (path.empty()) return;
  if (const std::string reason = CheckOutputFile(path, RunFiles(o)); !reason.empty())
    throw ERefused{std::string("skirmo: ") + option + " " + path + ": " + reason};
}
