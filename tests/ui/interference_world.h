#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/handles_win.h"
#include "tests/ui/host_state.h"
#include "tests/ui/interference_judge.h"
#include "tests/ui/interference_run.h"

// The world that a hunted run starts from and leaves: the host, the media, the program that holds a
// target, and the installer's temporary files.
namespace interference {

// One of the installer's temporary files.
struct Temporary {
  std::wstring path;
  ULONGLONG size;
};

// The installer's temporary files in the folder, found by a search that opens none of them.
std::vector<Temporary> TemporaryFilesIn(const std::wstring& folder);
// The names of those files, for the judge and the report.
std::vector<std::wstring> TemporaryNamesIn(const std::wstring& folder);

// Another program holding a target: open with no sharing, as a scanner or the running host has its
// library open, or mapped into memory with its handle closed, as a loaded library is.
class TargetHolder {
 public:
  TargetHolder(const std::wstring& path, bool mapped);
  ~TargetHolder() { LetGo(); }
  TargetHolder(const TargetHolder&) = delete;
  TargetHolder& operator=(const TargetHolder&) = delete;

  bool holds() const { return static_cast<bool>(file_) || view_ != nullptr; }
  void LetGo();

 private:
  platform::FileHandle file_;
  platform::KernelObject mapping_;
  void* view_ = nullptr;
};

// The host and media that the schedule names, made when this is made: the host's edition or update
// version (the trial's read-only libraries included), development media or a copy of the release
// media with one source changed where the schedule says so, and the holder of one target.
class World {
 public:
  World(const Schedule& schedule, const Setup& setup);

  const std::wstring& installer() const { return installer_; }
  // The installer that a user starts again after the run: the stalled read's pipe delivers once.
  const std::wstring& cleanRunInstaller() const { return cleanRunInstaller_; }
  const std::wstring& mediaRoot() const { return mediaRoot_; }
  std::wstring ProgramsFolder() const { return host_.ProgramsFolder(); }
  std::wstring Target(std::size_t step) const;
  const std::string& NewContent(std::size_t step) const { return newContent_[step]; }
  // Whether the target holds the new file of its set now.
  bool IsNew(std::size_t step) const;
  // False when the schedule names a holder that could not take its target.
  bool Holds() const { return !holder_ || holder_->holds(); }
  void LetGo();
  // Tells the writer of the stalled source to deliver its bytes after the stall; false when the
  // order could not be placed.
  bool OrderStalledBytes(int seconds) const;

  // Every target of the plan against its old file and its new one.
  std::vector<TargetSeen> Targets() const;
  // The host's files that the plan leaves alone and that changed.
  std::vector<std::wstring> ChangedOutsidePlan() const;

 private:
  const std::vector<install::CopyStep>& plan_;
  ui_test::HostState host_;
  std::wstring installer_;
  std::wstring cleanRunInstaller_;
  std::wstring mediaRoot_;
  std::vector<std::string> newContent_;
  std::optional<TargetHolder> holder_;
};

}  // namespace interference
