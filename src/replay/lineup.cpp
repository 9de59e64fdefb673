#include "replay/lineup.h"

#include "bot/botfile.h"
#include "bot/builtin.h"

TLineup LineupOf(const TScript &script, const std::string &fileName) {
  TLineup lineup;
  if (const auto &bot = script.Bots[0]) lineup.Slot0 = ParseBot(bot->Text, fileName, bot->Lines);
  if (const auto &bot = script.Bots[1]) lineup.Slot1 = ParseBot(bot->Text, fileName, bot->Lines);
  return lineup;
}

void CarryBots(TScript &script, const TLineup &lineup) {
  script.Bots = {};
  // The built-in bot plays slot 1 when a script says nothing; anywhere else
  // its text is written out like any other bot's.
  if (lineup.Slot0) script.Bots[0] = TScriptBot{std::string(lineup.Slot0->Text), {}};
  if (lineup.Slot1 && lineup.Slot1.get() != &BuiltinBot) script.Bots[1] = TScriptBot{std::string(lineup.Slot1->Text), {}};
}
