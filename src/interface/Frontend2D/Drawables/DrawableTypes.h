#pragma once
// The game's own drawable classes, registered with the 2D library's drawable factory under
// their class names and type ids, so that screen files can name them and screens can be
// copied with them. One table holds every class built so far.

// The rows of the start menu (ids 100 to 134), registered in id order by the start menu's
// initialisation.
void RegisterStartMenuDrawables();
// The main game's row (id 99), registered by the main game's initialisation.
void RegisterMainGameDrawables();
