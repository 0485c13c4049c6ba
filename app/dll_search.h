#pragma once

namespace app {

// Lets the process load DLLs only from the system folder. Called first thing at start: an
// installer run from a downloads folder must not load a DLL that was planted beside it.
void RestrictDllSearchToSystemFolder();

}  // namespace app
