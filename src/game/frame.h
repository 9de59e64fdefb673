#pragma once
// One frame of a game: a tick, in which every live object ticks in slot order
// with the keys held during it, and the scene drawn.
#include "base/canvas.h"
#include "objects/game.h"

// Plays one tick of the game with these keys (KeyLeft ... as bits): the tick
// is counted, then every live object ticks, in slot order. Every driver plays
// its ticks through this: the main window, a run without windows, going back,
// a tournament. An error raised by a Tick ends the tick where it is raised
// and goes on to the caller; the tick counts as played.
void PlayTick(TGame &game, unsigned keys);
// The arena and every live object, in slot order, drawn on the canvas of a
// width x height bitmap (the back buffer).
void DrawScene(const TGame &game, TCanvas &canvas, int width, int height);
