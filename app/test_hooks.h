#pragma once

#include "platform/system_functions_win.h"

namespace app {

// The few points where a test build of the installer may act differently; each does what the
// installer itself does unless a test build overrides it. The installer links
// app/test_hooks_none.cpp, whose InstalledTestHooks() are these; a test build links its own
// definition of InstalledTestHooks() from tests/ui/hooks/ in its place.
class TestHooks {
 public:
  virtual ~TestHooks() = default;
  // Between the look at the machine's mark and the look for the session's, when another holds it.
  virtual void BetweenMarkLooks() const {}
  // Where the version box is about to come up.
  virtual void AtVersionBox() const {}
  // Just after the last file has replaced its target, before the completion window comes.
  virtual void AfterFilesReplaced() const {}
  // How the start finds SetDefaultDllDirectories; null where the system lacks it.
  virtual platform::system_functions::SetDefaultDllDirectories::Pointer LookUpSetDefaultDllDirectories() const;
};

const TestHooks& InstalledTestHooks();

}  // namespace app
