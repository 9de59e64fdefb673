#include "replay/lineup.h"

#include "bot/botfile.h"
#include "bot/builtin.h"

TLineup LineupOf(const TScript &script, const std::string &fileName) {
  TLineup lineup;
  // Each bot read from the script's lines, its origin the recording.
  if (const auto &bot = script.Bots[0]) lineup.Slot0 = ParseBot(bot->Text, fileName, bot->Lines, TBotOrigin::Recording);
  if (const auto &bot = script.Bots[1]) lineup.Slot1 = ParseBot(bot->Text, fileName, bot->Lines, TBotOrigin::Recording);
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
