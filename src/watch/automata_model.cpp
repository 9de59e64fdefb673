#include "watch/automata_model.h"

#include "bot/attack.h"
#include "bot/cpuplayer.h"
#include "bot/monstr.h"
#include "watch/timeline.h"

const TBotInputInfo BotInputInfo[6] = {
    {"Unhurt", "x1 of the Attack automaton: not wounded since the bot was last killed or its Monster automaton last waited"},
    {"TurnCount", "ticks of look-around left: the bot turns one step a tick"},
    {"EnemyInSight", "the enemy is within 45 degrees of the bot's heading, at any distance, walls or not"},
    {"EnemyNear", "the enemy is nearer than 60 pixels"},
    {"EnemyWasVisible", "the view cone as last reported to the Monster automaton: e3 sets it, e5 clears it"},
    {"EnemyWasNear", "EnemyNear at the end of the bot's last tick: e1 comes when the enemy newly comes near unseen"},
};

namespace {

TTakenTransition LastOf(const TTimeline *timeline, bool attack, uint64_t tick) {
  const TTimelineEntry *e = timeline ? timeline->LastTransition(attack, tick) : nullptr;
  if (!e) return {};
  return {true, e->From, e->To, e->Number, e->Rule, e->Tick};
}

bool Lit(const TTakenTransition &t, uint64_t tick) { return t.Taken && tick - t.Tick < HighlightTicks; }

}  // namespace

TAutomataPicture SampleAutomata(const TTimeline *timeline, uint64_t tick) {
  TAutomataPicture p;
  p.Tick = tick;
  TCPUPlayer *bot = FirstBot();
  p.HasAutomata = bot && bot->Monster;
  if (!p.HasAutomata) return p;
  p.MonsterState = bot->Monster->State;
  p.AttackState = bot->Monster->Attack->State;
  p.Monster = LastOf(timeline, false, tick);
  p.Attack = LastOf(timeline, true, tick);
  p.MonsterLit = Lit(p.Monster, tick);
  p.AttackLit = Lit(p.Attack, tick);
  p.Inputs = {Unhurt, bot->TurnCount, bot->EnemyInSight(), bot->EnemyNear(), EnemyWasVisible, EnemyWasNear};
  return p;
}
