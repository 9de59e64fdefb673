#include "game/frame.h"

#include "objects/gameobject.h"
#include "world/map.h"

void PlayTick(TGame &game, unsigned keys) {
  game.Keys = keys;
  ++game.Ticks;
  game.ForEachObject([](TGameObject *o) { o->Tick(); });
}

void DrawScene(const TGame &game, TCanvas &canvas, int width, int height) {
  DrawArena(game.Map, canvas, width, height);
  game.ForEachObject([&canvas](TGameObject *o) { o->Draw(canvas); });
}
