#pragma once
// The back buffer: every Draw of a frame goes into its canvas, and the window
// shows it in one copy. It exists from the start of a game until its close.
#include <memory>

#include "base/canvas.h"
#include "world/arena.h"

extern std::unique_ptr<TBitmap> Buffer;

// The canvas of Buffer; raises an error when there is no buffer.
TCanvas &BufferCanvas();
