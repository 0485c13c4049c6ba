#include "tests/ui/wine_log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace ui_test {

std::vector<std::string> StubCallsOf(const std::wstring& log, DWORD threadId) {
  // A line of the log: "0024:fixme:graphics:ShutdownBlockReasonCreate (0000000000010050, L"..."): stub".
  char prefix[24];
  std::snprintf(prefix, sizeof prefix, "%04lx:fixme:", static_cast<unsigned long>(threadId));
  const std::string wanted = prefix;
  std::vector<std::string> calls;
  std::ifstream in{std::filesystem::path(log)};
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(wanted, 0) != 0) continue;
    const std::string call = line.substr(wanted.size());
    calls.push_back(call.substr(0, call.find(' ')));
  }
  return calls;
}

}  // namespace ui_test
