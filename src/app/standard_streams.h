#pragma once
// Standard output and standard error as the program's results meet them: a
// write that fails there (a reader that went away, a full disk, a file-size
// limit) never ends the program. The run goes on, its files are written as
// always, and at the end the failure is said (on stderr, where it can be) and
// the exit status is 1.
#include <string>

// From here on SIGPIPE and SIGXFSZ are ignored (a write fails with EPIPE or
// EFBIG instead, and the writer reports it), and std::cout goes to standard
// output through a buffer that keeps the first failure: after it nothing more
// is written there.
void GuardStandardStreams();

// Writes what std::cout holds; "" or why standard output failed ("cannot write
// to standard output: Broken pipe").
std::string StandardOutputFailure();

// Whether a write to standard error has failed.
bool StandardErrorFailed();
