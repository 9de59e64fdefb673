#include "watch/automata_model.h"

#include "bot/attack.h"
#include "bot/cpuplayer.h"
#include "bot/monstr.h"

TAutomataModel::TAutomataModel() : watch_([this](const TTransition &t) { Taken(t); }) {}

void TAutomataModel::Taken(const TTransition &t) {
  if (t.Player != FirstBot()) return;
  TTakenTransition &last = t.Automaton == &MonsterRules ? monster_ : attack_;
  last = {true, t.From, t.To, t.Event, t.Rule, frame_};
}

void TAutomataModel::FrameDone() {
  CountFrame();
  Sample();
}

void TAutomataModel::Sample() {
  TCPUPlayer *bot = FirstBot();
  if (bot != bot_) monster_ = attack_ = {};  // a new bot: nothing of the old one applies
  bot_ = bot;
  TAutomataPicture p;
  p.HasAutomata = bot_ && bot_->Monster;
  if (p.HasAutomata) {
    p.MonsterState = bot_->Monster->State;
    p.AttackState = bot_->Monster->Attack->State;
    p.Monster = monster_;
    p.Attack = attack_;
    p.MonsterLit = monster_.Taken && frame_ - monster_.Frame <= HighlightFrames;
    p.AttackLit = attack_.Taken && frame_ - attack_.Frame <= HighlightFrames;
    p.Inputs = {Unhurt,          bot_->TurnCount,  bot_->EnemyInSight(), bot_->EnemyNear(),
                EnemyWasVisible, EnemyWasNear};
  }
  picture_ = p;
}
