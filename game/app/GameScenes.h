#pragma once
// The application's side of the scene routes: the factories of the game's real scenes.

namespace kobrisk {

/// Installs the splash, main menu, stage selection, game and loading scenes as the navigation's
/// factories (app/GameNavigation.h). Every start path calls it; calling it again changes nothing.
void installGameScenes();

}  // namespace kobrisk
