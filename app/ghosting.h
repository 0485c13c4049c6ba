#pragma once

namespace app {

// Keeps the system from replacing the installer's windows with a "Not responding" ghost while a
// copy from a slow CD runs: the window thread takes no input meanwhile, which the system takes for a
// hung window, and the ghost invites the user to end the program half-way through the copies.
void DisableWindowGhosting();

}  // namespace app
