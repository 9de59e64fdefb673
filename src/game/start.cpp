/*
 * Builds the whole game in a local one and moves it into the caller's as the last step, so an
 * exception on the way leaves the old game untouched.
 */
#include "game/start.h"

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
    // The registry is still empty, so creation order gives a slot 0.
    auto *a = new TCPUPlayer(fresh, lineup.Slot0);
    auto *b = new TCPUPlayer(fresh, lineup.Slot1);
    a->Color = clYellow;
    a->Target = b->Slot();
    b->Target = a->Slot();
    a->LogPrefix = a->GetName() + ": ";
    b->LogPrefix = b->GetName() + ": ";
  }
  game = std::move(fresh);
}
