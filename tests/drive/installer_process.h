#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/handles_win.h"

namespace ui_test {

// One run of the installer (or of another program that is driven through its windows). A run that is still going when
// this object goes away is killed, so a failed test leaves no process behind in the shared Wine prefix.
class InstallerProcess {
 public:
  // Starts the program in its own folder, each argument quoted on its command line; throws
  // std::runtime_error when it cannot be started.
  static InstallerProcess Start(const std::wstring& exePath, const std::vector<std::wstring>& arguments = {});

  InstallerProcess(InstallerProcess&&) = default;
  InstallerProcess& operator=(InstallerProcess&&) = default;
  ~InstallerProcess();

  DWORD id() const { return id_; }
  HANDLE handle() const { return process_.get(); }
  // Ends the program at once, as Windows does when the user ends a program that stopped
  // answering; returns once it has ended.
  void Kill() const;
  // The exit code once the program has ended within the timeout; nothing while it still runs.
  std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout) const;

 private:
  InstallerProcess(platform::KernelObject process, DWORD id) : process_(std::move(process)), id_(id) {}

  platform::KernelObject process_;
  DWORD id_;
};

}  // namespace ui_test
