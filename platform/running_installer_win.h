#pragma once

#include <windows.h>

#include "platform/handles_win.h"

namespace platform {

// The mark of the one installer that runs on the machine: a named mutex in the Global\ namespace,
// which every logon session sees, owned by the thread that took it until the process ends; and a
// second named object in the taker's own session, which tells a later start in that session that
// the installer runs there.
class RunningInstallerMark {
 public:
  // Takes the mark for this process unless another installer holds it. Where the system cannot
  // make the mark at all, this installer runs unmarked rather than not at all.
  static RunningInstallerMark Take();

  bool heldByAnother() const { return heldByAnother_; }

 private:
  explicit RunningInstallerMark(bool heldByAnother) : heldByAnother_(heldByAnother) {}
  RunningInstallerMark(KernelObject machine, KernelObject session)
      : machine_(std::move(machine)), session_(std::move(session)) {}

  KernelObject machine_;
  KernelObject session_;
  bool heldByAnother_ = false;
};

// Whether the installer that holds the mark runs in this logon session. It marks its session an
// instant after it took the mark, so its marker is awaited for the given time before the answer
// is no.
bool MarkHolderRunsInThisSession(DWORD patienceMs);

}  // namespace platform
