#include "app/frame.h"

#include "app/buffer.h"
#include "app/map.h"
#include "objects/gameobject.h"

void TickObjects() {
  ForEachObject([](TGameObject *o) { o->Tick(); });
}

void DrawScene() {
  DrawArena(BufferCanvas(), Buffer->Width(), Buffer->Height());
  ForEachObject([](TGameObject *o) { o->Draw(); });
}
