#include "tests/drive/installer_process.h"

#include <stdexcept>

namespace ui_test {

InstallerProcess InstallerProcess::Start(const std::wstring& exePath, const std::vector<std::wstring>& arguments) {
  std::wstring commandLine = L"\"" + exePath + L"\"";
  for (const std::wstring& argument : arguments) commandLine += L" \"" + argument + L"\"";
  const std::wstring folder = exePath.substr(0, exePath.find_last_of(L'\\'));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(exePath.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                      &started)) {
    throw std::runtime_error("CreateProcessW failed with " + std::to_string(GetLastError()));
  }
  platform::KernelObject thread(started.hThread);  // only the process is watched
  return InstallerProcess(platform::KernelObject(started.hProcess), started.dwProcessId);
}

InstallerProcess::~InstallerProcess() {
  if (process_) Kill();
}

void InstallerProcess::Kill() const {
  if (WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0) return;
  TerminateProcess(process_.get(), 0xDEAD);
  WaitForSingleObject(process_.get(), 5000);
}

std::optional<DWORD> InstallerProcess::WaitForExit(std::chrono::milliseconds timeout) const {
  if (WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_.get(), &code);
  return code;
}

}  // namespace ui_test
