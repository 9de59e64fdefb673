#include "game/start.h"

#include <vector>

#include "bot/cpuplayer.h"
#include "objects/humanplayer.h"

void StartGame(TGame &game, uint32_t seed, const TLineup &lineup, const TGameSinks &sinks) {
  TGame fresh;
  const TLentSinks lent(fresh, sinks);
  fresh.Randomize(seed);
  BuildMap(fresh.Map, fresh.Generator);
  // The registry holds them; nobody else keeps the references.
  if (!lineup.Versus()) {
    new THumanPlayer(fresh);
    new TCPUPlayer(fresh, lineup.Slot1);
  } else {
    auto *a = new TCPUPlayer(fresh, lineup.Slot0);
    auto *b = new TCPUPlayer(fresh, lineup.Slot1);
    a->Color = clYellow;
    a->Target = b->Slot();
    b->Target = a->Slot();
    a->LogPrefix = a->GetName() + ": ";
    b->LogPrefix = b->GetName() + ": ";
  }
  // Every player is in place: the bots whose top automaton names e0 handle
  // it now, in slot order, as tick 0 for whoever watches.
  std::vector<TCPUPlayer *> starting;
  fresh.ForEachObject([&](TGameObject *o) {
    if (auto *bot = dynamic_cast<TCPUPlayer *>(o); bot && bot->Starts()) starting.push_back(bot);
  });
  if (!starting.empty()) {
    if (sinks.Watcher) sinks.Watcher->BeginTick(0);
    for (TCPUPlayer *bot : starting) bot->Start();
    if (sinks.Watcher) sinks.Watcher->EndTick();
  }
  game = std::move(fresh);
}
