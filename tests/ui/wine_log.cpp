#include "tests/ui/wine_log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ui_test {
namespace {

constexpr char kTaskbarChannel[] = "explorerframe:";

// The lines of the thread's stub reports from that offset in the log on, each without its
// "TID:fixme:" prefix.
std::vector<std::string> FixmesOf(const std::wstring& log, DWORD threadId, std::uintmax_t from = 0) {
  char prefix[24];
  std::snprintf(prefix, sizeof prefix, "%04lx:fixme:", static_cast<unsigned long>(threadId));
  const std::string wanted = prefix;
  std::vector<std::string> lines;
  std::ifstream in{std::filesystem::path(log)};
  in.seekg(static_cast<std::streamoff>(from));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(wanted, 0) == 0) lines.push_back(line.substr(wanted.size()));
  }
  return lines;
}

// The hexadecimal number that follows the name in the line ("ullTotal 64": 100); 0 without it.
unsigned long long HexAfter(const std::string& line, const std::string& name) {
  const std::size_t at = line.find(name + " ");
  return at == std::string::npos ? 0 : std::strtoull(line.c_str() + at + name.size() + 1, nullptr, 16);
}

}  // namespace

std::vector<std::string> StubCallsOf(const std::wstring& log, DWORD threadId) {
  // A line of the log: "0024:fixme:graphics:ShutdownBlockReasonCreate (0000000000010050, L"..."): stub".
  std::vector<std::string> calls;
  for (const std::string& call : FixmesOf(log, threadId)) {
    if (call.rfind(kTaskbarChannel, 0) != 0) calls.push_back(call.substr(0, call.find(' ')));
  }
  return calls;
}

std::uintmax_t LogSize(const std::wstring& log) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(log), error);
  return error ? 0 : size;
}

std::vector<TaskbarCall> TaskbarCallsOf(const std::wstring& log, DWORD threadId, std::uintmax_t from) {
  // "explorerframe:taskbar_list_SetProgressValue iface ..., hwnd ..., ullCompleted 32, ullTotal 64 stub!"
  const std::string function = std::string(kTaskbarChannel) + "taskbar_list_";
  std::vector<TaskbarCall> calls;
  for (const std::string& line : FixmesOf(log, threadId, from)) {
    if (line.rfind(function, 0) != 0) continue;
    TaskbarCall call;
    call.function = line.substr(function.size(), line.find(' ') - function.size());
    call.completed = HexAfter(line, "ullCompleted");
    call.total = HexAfter(line, "ullTotal");
    call.flags = static_cast<unsigned long>(HexAfter(line, "flags"));
    calls.push_back(call);
  }
  return calls;
}

}  // namespace ui_test
