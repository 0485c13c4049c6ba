#include "platform/taskbar_progress_win.h"

#include "platform/system_functions_win.h"
#include "platform/system_library_win.h"

namespace platform {
namespace {

// The class and interface identifiers, spelled here: the headers of the Windows XP target that the
// program is compiled for do not define them for linking.
constexpr CLSID kTaskbarList = {0x56fdf344, 0xfd6d, 0x11d0, {0x95, 0x8a, 0x00, 0x60, 0x97, 0xc9, 0xa0, 0x90}};
constexpr IID kTaskbarList3 = {0xea1afb91, 0x9e28, 0x4b86, {0x90, 0xe9, 0x9e, 0x9f, 0x8a, 0x5e, 0xef, 0xaf}};

// The taskbar's own object, made through ole32 loaded from the system folder; nothing on a system
// without it. The thread's COM stays initialised until the process ends, as the object's life asks.
ITaskbarList3* MakeTaskbarList() {
  const HMODULE ole = LoadFromSystemFolder(L"ole32.dll");
  const auto initialize = SystemFunctionIn<system_functions::CoInitializeEx>(ole);
  const auto create = SystemFunctionIn<system_functions::CoCreateInstance>(ole);
  if (initialize == nullptr || create == nullptr || FAILED(initialize(nullptr, COINIT_APARTMENTTHREADED))) {
    return nullptr;
  }
  void* taskbar = nullptr;
  if (FAILED(create(kTaskbarList, nullptr, CLSCTX_INPROC_SERVER, kTaskbarList3, &taskbar))) return nullptr;
  auto* list = static_cast<ITaskbarList3*>(taskbar);
  if (FAILED(list->HrInit())) {
    list->Release();
    return nullptr;
  }
  return list;
}

}  // namespace

TaskbarProgress::~TaskbarProgress() {
  if (taskbar_ != nullptr) taskbar_->Release();
}

ITaskbarList3* TaskbarProgress::Taskbar() {
  if (!lookedUp_ && window_ != nullptr) {
    lookedUp_ = true;
    taskbar_ = MakeTaskbarList();
  }
  return taskbar_;
}

void TaskbarProgress::ShowProgress(std::uint64_t done, std::uint64_t total) {
  ITaskbarList3* taskbar = Taskbar();
  if (taskbar == nullptr || total == 0) return;
  taskbar->SetProgressValue(window_, done, total);
  shown_ = true;
}

// Red where the progress stood; a failure before any progress (the host not found) leaves the
// button as it was.
void TaskbarProgress::ShowFailed() {
  if (!shown_) return;
  taskbar_->SetProgressState(window_, TBPF_ERROR);
}

void TaskbarProgress::Clear() {
  if (!shown_) return;
  taskbar_->SetProgressState(window_, TBPF_NOPROGRESS);
  shown_ = false;
}

}  // namespace platform
