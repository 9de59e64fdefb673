#include "app/program.h"

#include "bot/botfile.h"
#include "bot/builtin.h"
#include "replay/recorder.h"

std::shared_ptr<const TBotRules> BotOf(const std::string &path) {
  if (path == BuiltinBotWord) return BuiltinBotShared();
  try {
    return LoadBot(path);
  } catch (const EBotError &e) {
    throw ERefused{e.what()};
  }
}

void CheckOutput(const char *option, const std::string &path) {
  if (path.empty()) return;
  if (const std::string reason = CheckWritable(path); !reason.empty())
    throw ERefused{std::string("skirmo: ") + option + " " + path + ": " + reason};
}
