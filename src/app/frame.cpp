#include "app/frame.h"

#include "app/buffer.h"
#include "app/map.h"
#include "bot/sensor_overlay.h"
#include "objects/gameobject.h"

bool ShowSensors = false;

void TickObjects() {
  ForEachObject([](TGameObject *o) { o->Tick(); });
}

void DrawScene() {
  // The canvas first: it raises the error when there is no buffer, before
  // anything reads the buffer's size.
  TCanvas &canvas = BufferCanvas();
  DrawArena(canvas, Buffer->Width(), Buffer->Height());
  ForEachObject([](TGameObject *o) { o->Draw(); });
  if (ShowSensors) DrawSensorOverlay(canvas, Buffer->Width(), Buffer->Height());
}
