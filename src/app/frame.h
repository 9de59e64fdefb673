#pragma once
// One frame of the game: every live object ticks, in slot order; then the
// arena and every live object are drawn into Buffer. An error from any Tick or
// Draw ends the frame where it is raised.
void TickObjects();
void DrawScene();

// When set, DrawScene draws the bot's sensors over the objects (F3 in the main
// window). Off by default: the frame is then the game's own.
extern bool ShowSensors;
