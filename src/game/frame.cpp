/*
 * Runs one tick over the live objects, and draws them. The sinks are lent before the tick begins
 * and, as locals are destroyed in reverse order, the watcher hears its end while they are still
 * lent.
 */
#include "game/frame.h"

#include "base/errors.h"
#include "objects/gameobject.h"
#include "world/map.h"

std::optional<TTickError> PlayTick(TGame &game, unsigned keys, const TGameSinks &sinks) {
  const TLentSinks lent(game, sinks);
  game.Keys = keys;
  ++game.Ticks;
  // The watcher hears the tick end also when an error cut it short.
  struct TTickBounds {
    TGameWatcher *Watcher;
    TTickBounds(TGameWatcher *w, uint64_t tick) : Watcher(w) {
      if (Watcher) Watcher->BeginTick(tick);
    }
    ~TTickBounds() {
      if (Watcher) Watcher->EndTick();
    }
  } bounds(sinks.Watcher, game.Ticks);
  try {
    game.ForEachObject([](TGameObject *o) { o->Tick(); });
  } catch (const EGameError &e) {
    // The error also ends the walk, so objects in later slots miss this tick.
    return TTickError{game.Ticks, e.what()};
  }
  return std::nullopt;
}

void DrawScene(const TGame &game, TCanvas &canvas, int width, int height) {
  DrawArena(game.Map, canvas, width, height);
  game.ForEachObject([&canvas](TGameObject *o) { o->Draw(canvas); });
}
