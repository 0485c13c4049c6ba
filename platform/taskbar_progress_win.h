#pragma once

#include <windows.h>

#include <shobjidl.h>

#include "platform/services.h"

namespace platform {

// The progress on the installer's taskbar button (ITaskbarList3, Windows 7 and later), looked up
// when there is first something to show. Where the system has no such interface (XP, Vista) or no
// COM for this thread, nothing shows and nothing fails: the progress is a courtesy.
class TaskbarProgress : public ProgressSink {
 public:
  TaskbarProgress() = default;
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;
  ~TaskbarProgress() override;

  // The window whose taskbar button shows the progress.
  void SetWindow(HWND window) { window_ = window; }

  void ShowProgress(std::uint64_t done, std::uint64_t total) override;
  void ShowFailed() override;
  void Clear() override;

 private:
  ITaskbarList3* Taskbar();

  HWND window_ = nullptr;
  ITaskbarList3* taskbar_ = nullptr;
  bool lookedUp_ = false;
  bool shown_ = false;  // a progress is on the button
};

}  // namespace platform
