#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host_registry.h"

// The world an installer run sees: its media folder, the host's programs folder and the host's
// registry values. Each scenario builds it afresh in the one Wine prefix.
namespace ui_test {

// The host's installation folder, as its "main path" value names it.
extern const wchar_t kMainPath[];

// The host's registry values, by default those of an English 8.1 host; one set to nullopt is not
// written at all.
struct HostValues {
  std::optional<std::wstring> language = host_registry::kEnglish;
  std::optional<std::wstring> appName = host_registry::kV81Host.appName;
  std::optional<std::wstring> updateVersion = host_registry::kV81Host.updateVersion;
  std::optional<std::wstring> mainPath = kMainPath;
};

class HostState {
 public:
  // Deletes what an earlier scenario left and builds the media (with a copy of the installer) and
  // the host's programs folder with its English files. The registry stays empty until Register.
  explicit HostState(const std::wstring& installerExe);

  void Register(const HostValues& values) const;

  const std::wstring& installerCopy() const { return installerCopy_; }
  std::wstring ProgramsFolder() const { return std::wstring(kMainPath) + L"\\programs"; }
  std::wstring MediaFile(const std::wstring& relative) const { return media_ + L"\\" + relative; }
  std::wstring HostFile(const std::wstring& name) const { return ProgramsFolder() + L"\\" + name; }

  // The distinct contents that the media and the host's English files were built with.
  static std::string MediaContent(const std::wstring& relative);
  static std::string EnglishContent(const std::wstring& name);

  // The rest of these media copied around the pipes that a script made in that folder, and the
  // installer beside them, which reads them; gives that installer. Wine cannot move or delete a
  // pipe, so they never lie under the folder that each scenario rebuilds.
  std::wstring MediaAround(const std::wstring& folder) const;

 private:
  std::wstring media_;
  std::wstring installerCopy_;
};

// The names of the host's files that an installation replaces.
extern const std::vector<std::wstring> kHostFiles;

// Asks the script's writer of a pipe in those media for its bytes: it writes them the seconds after
// and closes the pipe, which ends the read. The order appears whole, or the writer could read half
// of it. False when it could not be placed.
bool OrderDelivery(const std::wstring& media, int seconds, const std::string& content);

// Whether the system cancels a read that stalls in it, as the installer asks of it when it stops a
// job (CancelSynchronousIo, Vista on), tried on a pipe that never answers. Where it cannot, a
// stopped job keeps its temporary file until its read returns or the process ends.
bool SystemCancelsAStalledReadOf(const std::wstring& pipe);

std::string ReadWholeFile(const std::wstring& path);
bool IsReadOnly(const std::wstring& path);
void MakeReadOnly(const std::wstring& path);

}  // namespace ui_test
