#pragma once
// Stopping a long run without a window (a tournament, a sequential test, an
// evolution): Ctrl+C, SIGTERM and SIGHUP, and the clock of --time, only ask
// it to stop; the run looks at the flags between its games and the games
// under way look at them every few ticks.
#include <atomic>
#include <optional>
#include <string>

// Set by a signal that stops the run, or by its clock.
extern std::atomic<bool> StopRequested;
// Set by a signal alone (not by the clock).
extern std::atomic<bool> SignalRequested;
// The number of the first signal that asked the run to stop, or 0.
extern std::atomic<int> StopSignal;
// Set when --time's clock has run out.
extern std::atomic<bool> TimeUp;

// From here to the end of the program, Ctrl+C, SIGTERM and SIGHUP only ask
// the run to stop (a second one while an output is written waits for it),
// and the clock of seconds, when given, runs. (A signal before the program
// gets here, while it is loaded, ends it as it ends any program.) Interrupted
// system calls go on (SA_RESTART).
void CatchStopSignals(const std::optional<double> &seconds);

// A descriptor that becomes readable at a stopping signal (the handler
// writes a byte to it), for a loop that waits on descriptors rather than
// looking at the flags: the windows' event loop. Made at the first call,
// which comes before CatchStopSignals.
int StopSignalDescriptor();

// The exit status a stopping signal asks for (128 + its number), or 0.
int SignalStatus();
// A signal in words: "Ctrl+C (SIGINT)", "SIGTERM", "SIGHUP".
std::string SignalWords(int sig);
// Seconds as the command line may give them: "1.5", "60".
std::string SecondsText(double s);
