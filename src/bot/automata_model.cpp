/*
 * Keeps a picture of the first bot's automata for display. Each sample attaches to that bot if
 * needed, then copies its states, inputs and latest transitions; the transitions arrive in
 * between, through the observer hook that both automata call.
 */
#include "bot/automata_model.h"

#include "bot/attack.h"
#include "bot/cpuplayer.h"
#include "bot/monstr.h"
#include "objects/gameobject.h"

namespace {

TCPUPlayer *FirstBot() {
  TCPUPlayer *bot = nullptr;
  ForEachObject([&](TGameObject *o) {
    // Relies on true ending the walk: a later object that is no bot would set this back to null.
    bot = dynamic_cast<TCPUPlayer *>(o);
    return bot != nullptr;
  });
  return bot;
}

// Compares addresses only, so the pointer may be to a bot already freed.
bool Registered(const TCPUPlayer *bot) {
  bool found = false;
  ForEachObject([&](TGameObject *o) {
    found = o == bot;
    return found;
  });
  return found;
}

void SetObservers(TCPUPlayer *bot, const TTransitionObserver &observer) {
  if (!bot || !bot->Monster) return;
  bot->Monster->Observer = observer;
  bot->Monster->Attack->Observer = observer;
}

}  // namespace

TAutomataModel::~TAutomataModel() { Detach(); }

void TAutomataModel::Taken(void *model, const TTransition &t) {
  auto *self = static_cast<TAutomataModel *>(model);
  TTakenTransition &last = t.Automaton == &MonsterRules ? self->monster_ : self->attack_;
  last = {true, t.From, t.To, t.Event, t.Rule, self->frame_};
}

void TAutomataModel::Follow(TCPUPlayer *bot) {
  // The same bot, unless a new one was made where a freed one was.
  if (bot == bot_ && (!bot || !bot->Monster || bot->Monster->Observer.Context == this)) return;
  // Must run while bot_ is still the old bot, so that its automata stop calling this model.
  Detach();
  bot_ = bot;
  monster_ = attack_ = {};
  SetObservers(bot_, {&TAutomataModel::Taken, this});
}

void TAutomataModel::Detach() {
  // The bot may have been deleted since the last sample, so it is looked up before being touched.
  if (bot_ && Registered(bot_)) SetObservers(bot_, {});
  bot_ = nullptr;
}

void TAutomataModel::FrameDone() {
  CountFrame();
  Sample();
}

void TAutomataModel::Sample() {
  Follow(FirstBot());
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
  // Without a bot this is a default picture, which clears the last one.
  picture_ = p;
}
