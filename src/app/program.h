#pragma once
// What the modes of the program share: the refusal of a command line or a
// file, the bots named on the command line, the outputs tried first.
#include <memory>
#include <string>

#include "app/cmdline.h"
#include "bot/automaton.h"

// A file or a command line that cannot be used: the message is said, and the
// program ends with status 2 before anything is written.
struct ERefused {
  std::string Message;
};

// A bot named on the command line: a bot file, or the word for the built-in
// one. A file with an error is refused.
std::shared_ptr<const TBotRules> BotOf(const std::string &path);

// The word that starts the commands the program prints, so that they run
// when pasted: "skirmo" when the first skirmo on the PATH is this program;
// else the path the program was started by (argv0), or where it is when
// that path has no folder; as one word for a POSIX shell.
std::string ProgramWord(const std::string &argv0);

// The threads a run without --jobs plays on: every core the program may run
// on (taskset and cgroups' CPU sets narrow it), at least 1.
unsigned DefaultJobs();

// A file that the run will write, tried before anything else is: refused
// ("skirmo: OPTION PATH: reason") when it cannot be written or is one of the
// files the run reads or appends to (its bots, its script, log.txt).
void CheckOutput(const char *option, const std::string &path, const TOptions &o);
