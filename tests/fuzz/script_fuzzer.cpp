// libFuzzer target for the input script parser. Any bytes must give either a
// script or an EScriptError, never a crash, a hang or another exception; and
// a script that parses must survive being written out and read back, its
// bots' lines included (FormatScript is what --record saves).
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "replay/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  TScript script;
  try {
    script = ParseScript(text, "fuzz.txt");
  } catch (const EScriptError &) {
    return 0;
  }
  const std::string formatted = FormatScript(script);
  TScript again;
  try {
    again = ParseScript(formatted, "formatted.txt");
  } catch (const EScriptError &e) {
    std::fprintf(stderr, "a formatted script does not parse: %s\n", e.what());
    std::abort();
  }
  bool sameBots = true;
  for (size_t slot = 0; slot < script.Bots.size(); ++slot)
    sameBots = sameBots && script.Bots[slot].has_value() == again.Bots[slot].has_value() &&
               (!script.Bots[slot] || script.Bots[slot]->Text == again.Bots[slot]->Text);
  if (again.Seed != script.Seed || again.Runs != script.Runs || !sameBots || again.Versus != script.Versus) {
    std::fprintf(stderr, "a formatted script reads back as another script\n");
    std::abort();
  }
  return 0;
}
