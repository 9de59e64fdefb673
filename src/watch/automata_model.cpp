/*
 * Builds the picture of one bot's automata by copying values out of the live game, so the game
 * must already stand at the tick passed in. States and inputs are read from the bot itself; the
 * timeline is asked only for each automaton's last transition. The name tables pair with the
 * inputs by position, so a new or moved input has to change in both places.
 */
#include "watch/automata_model.h"

#include "bot/cpuplayer.h"
#include "watch/timeline.h"

const TBotInputInfo BotInputInfo[7] = {
    {"Unhurt", "not wounded since the bot was last killed or its automata last set it (the built-in bot's Monster "
               "automaton does when it waits)"},
    {"TurnCount", "ticks of look-around left: the bot turns one step a tick"},
    {"EnemyInSight", "the enemy is within 45 degrees of the bot's heading, at any distance, walls or not"},
    {"EnemyNear", "the enemy is nearer than 60 pixels"},
    {"EnemyWasVisible", "the view cone as last reported to the top automaton: e3 sets it, e5 clears it"},
    {"EnemyWasNear", "EnemyNear at the end of the bot's last tick: e1 comes when the enemy newly comes near unseen"},
    {"Blocked", "a wall would stop the bot's next step forward (tested as the step tests it)"},
};

const TBotInputInfo BotWordInputInfo[4] = {
    {"EnemyLeft", "the enemy is left of the line of the bot's heading (turn-left turns toward it)"},
    {"EnemyRight", "the enemy is right of the line of the bot's heading"},
    {"ClearShot", "a missile fired now would strike the enemy as it stands: no wall in the way"},
    {"InState", "the ticks each automaton has been in its state, in the order of the file (After N holds from N on)"},
};

bool PerceivesMore(const TBotRules &bot) {
  for (const TAutomatonRules &a : bot.Automata)
    for (TSource s : a.Inputs)
      if (s == TSource::EnemyLeft || s == TSource::EnemyRight || s == TSource::ClearShot || s == TSource::After)
        return true;
  return false;
}

TAutomataPicture SampleAutomata(const TGame &game, const TTimeline *timeline, int slot, uint64_t tick) {
  TAutomataPicture p;
  p.Tick = tick;
  p.Slot = slot;
  const TCPUPlayer *bot = BotAt(game, slot);
  // Without a target there is no enemy to measure against, so the picture stops here with Bot null
  // and Count 0.
  p.HasAutomata = bot && bot->Target >= 0;
  if (!p.HasAutomata) return p;
  p.Bot = &bot->Bot();
  p.Count = static_cast<int>(bot->Bot().Automata.size());
  for (int a = 0; a < p.Count; ++a) {
    TAutomatonLive &live = p.Automata[static_cast<size_t>(a)];
    live.State = bot->State[static_cast<size_t>(a)];
    if (const TTimelineEntry *e = timeline ? timeline->LastTransition(slot, a, tick) : nullptr)
      live.Last = {true, e->From, e->To, e->Number, e->Rule, e->Tick};
    // A transition taken in tick 100 is lit up to tick 112 (12 < 13) and dark at 113. The
    // subtraction is unsigned, so it relies on the last transition not being later than tick.
    live.Lit = live.Last.Taken && tick - live.Last.Tick < HighlightTicks;
  }
  // Filled by position: the order must match the first seven fields of TBotInputs. The fields
  // after them keep their defaults.
  p.Inputs = {bot->Unhurt,           bot->TurnCount,    bot->EnemyInSight(),      bot->EnemyNear(),
              bot->EnemyWasVisible, bot->EnemyWasNear, bot->NextStep().Blocked};
  if (PerceivesMore(bot->Bot())) {
    p.Inputs.Perceives = true;
    p.Inputs.EnemyLeft = bot->EnemyLeft();
    p.Inputs.EnemyRight = bot->EnemyRight();
    p.Inputs.ClearShot = bot->ClearShot();
    p.Inputs.Counts = CountsTicks(bot->Bot());
    p.Inputs.Automata = p.Count;
    if (p.Inputs.Counts) p.Inputs.InState = bot->InState;
  }
  return p;
}
