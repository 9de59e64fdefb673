// libFuzzer target for the bot file loader. Any bytes must give either a bot
// or an EBotError, never a crash, a hang or another exception; a bot that
// reads must read again from its own text as the same tables, and from the
// text the writer makes of its draft, and so must it from a recording that carries it in both slots (whatever a bot file holds
// can be recorded and replayed); its analysis and its report must be made
// without a fault; --check must agree with the loader.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bot/analysis.h"
#include "bot/botfile.h"
#include "bot/draft.h"
#include "replay/script.h"
#include "watch/automaton_text.h"

// Line n (from 1) of a text, without its end, and without a byte-order mark
// on the first; "" past the last.
static std::string_view LineOf(std::string_view text, size_t n) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  for (size_t at = 0, number = 1; at <= text.size(); ++number) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    if (number == n) {
      std::string_view line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      return line;
    }
    at = end + 1;
  }
  return {};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  // --check reads on after an error: it finds the error the loader stops at
  // among its own, and none in a bot the loader takes.
  const TBotCheck check = CheckBot(text, "fuzz.bot");
  if (check.Errors.size() > MaxReportedErrors) std::abort();
  std::shared_ptr<const TBotRules> bot;
  try {
    bot = ParseBot(text, "fuzz.bot");
  } catch (const EBotError &e) {
    if (std::find(check.Errors.begin(), check.Errors.end(), e.Diagnostic) == check.Errors.end() ||
        e.Diagnostic.Text() != e.what()) {
      std::fprintf(stderr, "--check misses the loader's error: %s\n", e.what());
      std::abort();
    }
    // Every place an error names lies in its line.
    for (const TBotDiagnostic &d : check.Errors) {
      if (d.Column == 0 && d.EndColumn == 0) continue;
      const std::string_view line = LineOf(text, d.Line);
      if (d.Column == 0 || d.Column > d.EndColumn || d.EndColumn > line.size() + 1) {
        std::fprintf(stderr, "%s: columns %zu to %zu outside its line\n", d.Text().c_str(), d.Column, d.EndColumn);
        std::abort();
      }
    }
    return 0;
  }
  if (!check.Errors.empty() || !check.Bot) {
    std::fprintf(stderr, "--check finds an error in a bot the loader takes\n");
    std::abort();
  }
  if (BotWork(*bot).PerEvent > MaxHandledPerEvent) std::abort();
  std::shared_ptr<const TBotRules> again;
  try {
    again = ParseBot(bot->Text, "again.bot");
  } catch (const EBotError &e) {
    std::fprintf(stderr, "a bot's own text does not read: %s\n", e.what());
    std::abort();
  }
  if (!SameBot(*bot, *again)) {
    std::fprintf(stderr, "a bot's own text reads as another bot\n");
    std::abort();
  }
  try {
    if (!SameBot(*bot, *ParseBot(BotTextOf(DraftOf(*bot), {"written again"}), "written.bot"))) {
      std::fprintf(stderr, "the text written from a bot's draft reads as another bot\n");
      std::abort();
    }
  } catch (const EBotError &e) {
    std::fprintf(stderr, "the text written from a bot's draft does not read: %s\n", e.what());
    std::abort();
  }
  TScript script;
  script.Seed = 1;
  script.Bots[0] = script.Bots[1] = TScriptBot{std::string(bot->Text), {}};
  try {
    const TScript recorded = ParseScript(FormatScript(script), "recorded.txt");
    for (const auto &carried : recorded.Bots)
      if (!carried || !SameBot(*ParseBot(carried->Text, "recorded.txt", carried->Lines), *bot)) {
        std::fprintf(stderr, "a recorded bot reads back as another bot\n");
        std::abort();
      }
  } catch (const std::runtime_error &e) {
    std::fprintf(stderr, "a recorded bot does not read back: %s\n", e.what());
    std::abort();
  }
  const TBotAnalysis analysis = AnalyzeBot(*bot);
  if (analysis.Automata.size() != bot->Automata.size()) std::abort();
  const std::string report = CheckReport(*bot);
  if (report.empty()) std::abort();
  return 0;
}
