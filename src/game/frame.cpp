#include "game/frame.h"

#include "objects/gameobject.h"
#include "world/buffer.h"
#include "world/map.h"

void TickObjects() {
  ForEachObject([](TGameObject *o) { o->Tick(); });
}

void DrawScene() {
  // The canvas first: it raises the error when there is no buffer, before
  // anything reads the buffer's size.
  TCanvas &canvas = BufferCanvas();
  DrawArena(canvas, Buffer->Width(), Buffer->Height());
  ForEachObject([](TGameObject *o) { o->Draw(); });
}
