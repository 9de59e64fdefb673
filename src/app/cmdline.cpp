#include "app/cmdline.h"

#include "base/decimal.h"

namespace {

// As many ticks as a script may hold.
constexpr uint64_t MaxAtTick = 10000000000;

uint32_t ParseSeed(const std::string &text) {
  uint64_t v = 0;
  if (ParseDecimal(text, 4294967295u, v) != TDecimal::Ok)
    throw ECommandLineError("--seed: '" + text + "' is not a number in 0..4294967295");
  return static_cast<uint32_t>(v);
}

}  // namespace

TOptions ParseCommandLine(const std::vector<std::string> &args) {
  TOptions o;
  std::optional<std::string> seedText, atText;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (name.rfind("--", 0) == 0) {
      if (auto eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
    }
    auto take = [&]() -> std::string {
      if (!value) {
        if (i + 1 >= args.size()) throw ECommandLineError(name + ": needs a value");
        value = args[++i];
      }
      if (value->empty()) throw ECommandLineError(name + ": needs a value");
      return *value;
    };
    auto flag = [&](bool &f) {
      if (value) throw ECommandLineError(name + ": takes no value");
      f = true;
    };
    if (name == "--help" || name == "-h") flag(o.Help);
    else if (name == "--version") flag(o.Version);
    else if (name == "--stats") flag(o.Stats);
    else if (name == "--automata") flag(o.Automata);
    else if (name == "--dot") flag(o.Dot);
    else if (name == "--seed") seedText = take();
    else if (name == "--record") o.Record = take();
    else if (name == "--replay") o.Replay = take();
    else if (name == "--headless") o.Headless = take();
    else if (name == "--trace") o.Trace = take();
    else if (name == "--at") atText = take();
    else throw ECommandLineError("unknown option '" + args[i] + "' (see skirmo --help)");
  }
  if (o.Help || o.Version || o.Dot) return o;
  if (seedText) o.Seed = ParseSeed(*seedText);
  const int modes = !o.Record.empty() + !o.Replay.empty() + !o.Headless.empty();
  if (modes > 1) throw ECommandLineError("--record, --replay and --headless cannot be combined");
  if (!o.Trace.empty() && o.Headless.empty()) throw ECommandLineError("--trace needs --headless");
  if (o.Automata && !o.Headless.empty()) throw ECommandLineError("--automata cannot be combined with --headless");
  if (o.Seed && (!o.Replay.empty() || !o.Headless.empty()))
    throw ECommandLineError("--seed cannot be combined with a script: the script holds the seed");
  if (atText) {
    if (o.Replay.empty()) throw ECommandLineError("--at needs --replay");
    uint64_t t = 0;
    if (ParseDecimal(*atText, MaxAtTick, t) != TDecimal::Ok)
      throw ECommandLineError("--at: '" + *atText + "' is not a tick number in 0.." + std::to_string(MaxAtTick));
    o.At = t;
  }
  return o;
}

std::string UsageText() {
  return "Usage: skirmo [OPTION]...\n"
         "A human player and an automaton-driven bot on a 16 x 12 arena.\n"
         "Keys: left/right arrows turn, up arrow steps forward, space fires, Escape quits;\n"
         "F2 shows or hides the Automata window (the bot's automata, a timeline of what\n"
         "it decided), F3 the bot's sensors; P pauses and resumes; while paused, N steps\n"
         "one tick forward and B one tick back (P then plays on from the tick shown).\n"
         "\n"
         "  --seed N               seed the arena with N (0..4294967295) instead of the clock\n"
         "  --record FILE          play and save the seed and the keys of every tick to FILE\n"
         "  --replay FILE          play a recorded game back in the windows; the keyboard\n"
         "                         works the windows (P, N, B, F2, F3, Escape)\n"
         "  --at T                 with --replay: open it paused right after tick T\n"
         "  --headless FILE        run a recorded game without any window, as fast as possible\n"
         "  --trace OUT.csv        with --headless: write every object's state after every tick\n"
         "  --stats                print frame statistics on stderr at exit\n"
         "  --automata             show the Automata window from the start (F2)\n"
         "  --dot                  print both automata as a Graphviz graph and exit\n"
         "  --help                 print this help and exit\n"
         "  --version              print the version and exit\n"
         "\n"
         "Every game appends its messages to log.txt in the working directory.\n"
         "Exit status: 0 on success, 1 when no display can be opened or a file cannot be\n"
         "written, 2 for a bad command line or a bad script.\n";
}

std::string VersionText() { return "skirmo 1.0.0\n"; }
