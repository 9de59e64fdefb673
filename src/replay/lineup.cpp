#include "replay/lineup.h"

#include "bot/botfile.h"
#include "bot/builtin.h"

namespace {

// The bot read from the script's lines, marked as carried by it.
std::shared_ptr<const TBotRules> CarriedBot(const TScriptBot &carried, const std::string &fileName) {
  struct TCarried {
    std::shared_ptr<const TBotRules> Read;  // holds the tables Bot points into
    TBotRules Bot;
  };
  std::shared_ptr<const TBotRules> read = ParseBot(carried.Text, fileName, carried.Lines);
  auto bot = std::make_shared<TCarried>(TCarried{read, *read});
  bot->Bot.Carried = true;
  return std::shared_ptr<const TBotRules>(bot, &bot->Bot);
}

}  // namespace

TLineup LineupOf(const TScript &script, const std::string &fileName) {
  TLineup lineup;
  if (const auto &bot = script.Bots[0]) lineup.Slot0 = CarriedBot(*bot, fileName);
  if (const auto &bot = script.Bots[1]) lineup.Slot1 = CarriedBot(*bot, fileName);
  return lineup;
}

void CarryBots(TScript &script, const TLineup &lineup) {
  script.Bots = {};
  // A game of two bots carries both, whichever they are, and says so; in a
  // game of the human player the built-in bot plays slot 1 when the script
  // says nothing.
  script.Versus = lineup.Versus();
  script.VersusLine = 0;
  if (lineup.Slot0) script.Bots[0] = TScriptBot{std::string(lineup.Slot0->Text), {}};
  const bool builtin = !lineup.Slot1 || lineup.Slot1.get() == &BuiltinBot;
  if (script.Versus || !builtin)
    script.Bots[1] = TScriptBot{std::string(lineup.Slot1 ? lineup.Slot1->Text : BuiltinBot.Text), {}};
}
