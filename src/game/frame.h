#pragma once
// One frame of the game: every live object ticks, in slot order; then the
// arena and every live object are drawn into Buffer. An error from any Tick or
// Draw ends the frame where it is raised.
void TickObjects();
void DrawScene();
