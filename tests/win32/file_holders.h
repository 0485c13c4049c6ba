#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/handles_win.h"

namespace win32_testing {

// A view of a file mapped into this process, as a running program maps a file it uses.
class MappedView {
 public:
  explicit MappedView(const void* view) : view_(view) {}
  ~MappedView() {
    if (view_ != nullptr) UnmapViewOfFile(view_);
  }
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;

 private:
  const void* view_;
};

// What another program may do to a file while the installer runs; it keeps the file until the
// holder goes out of scope.
struct FileHolder {
  platform::FileHandle file;
  platform::KernelObject mapping;
  std::unique_ptr<MappedView> view;
};

FileHolder OpenWithSharing(const std::wstring& path, DWORD share);
// Maps the file and closes the handle it was mapped from, as a program that only keeps the view.
FileHolder MapIntoMemory(const std::wstring& path, DWORD protection);

// Lets go of the file after a delay, on a thread of its own, as a virus scanner or a search
// indexer lets go of a file once it has read it. The destructor waits until it has let go.
class LetGoLater {
 public:
  LetGoLater(FileHolder holder, DWORD delayMs);
  ~LetGoLater();
  LetGoLater(const LetGoLater&) = delete;
  LetGoLater& operator=(const LetGoLater&) = delete;

  bool started() const { return static_cast<bool>(thread_); }

 private:
  static DWORD WINAPI LetGo(void* self);

  FileHolder holder_;
  DWORD delayMs_;
  platform::KernelObject thread_;  // last: it starts once the holder is in place
};

// The path of the first file that matches the pattern (a path with wildcards in its last part);
// empty when none does.
std::wstring FirstMatch(const std::wstring& pattern);

// A virus scanner or search indexer that watches a folder: it opens the first file there that
// matches the pattern as soon as the file may be opened, for reading and sharing everything as an
// indexer does, and keeps it open for holdMs. The destructor waits until it has let go, or until it
// gave up after a few seconds of not finding one.
class ScannerOfNewFiles {
 public:
  ScannerOfNewFiles(std::wstring pattern, DWORD holdMs);
  ~ScannerOfNewFiles();
  ScannerOfNewFiles(const ScannerOfNewFiles&) = delete;
  ScannerOfNewFiles& operator=(const ScannerOfNewFiles&) = delete;

  bool started() const { return static_cast<bool>(thread_); }
  // Whether it found a file and held it.
  bool held() const { return held_; }

 private:
  static DWORD WINAPI Scan(void* self);
  platform::FileHandle OpenFirstMatch() const;

  std::wstring pattern_;
  DWORD holdMs_;
  volatile bool held_ = false;
  platform::KernelObject thread_;  // last: it starts once everything else is in place
};

// Another program that goes for a new file: once the first file that matches the pattern appears,
// it waits delayMs and then makes its attempt on that file, on a thread of its own. The destructor
// waits until it is done, or until it gave up after a few seconds of not finding one.
class RivalOfNewFile {
 public:
  // Does something to the file at the path; whether it took effect.
  using Attempt = std::function<bool(const std::wstring& path)>;

  RivalOfNewFile(std::wstring pattern, DWORD delayMs, Attempt attempt);
  ~RivalOfNewFile();
  RivalOfNewFile(const RivalOfNewFile&) = delete;
  RivalOfNewFile& operator=(const RivalOfNewFile&) = delete;

  bool started() const { return static_cast<bool>(thread_); }
  bool found() const { return found_; }
  bool succeeded() const { return succeeded_; }

 private:
  static DWORD WINAPI Act(void* self);

  std::wstring pattern_;
  DWORD delayMs_;
  Attempt attempt_;
  volatile bool found_ = false;
  volatile bool succeeded_ = false;
  platform::KernelObject thread_;  // last: it starts once everything else is in place
};

}  // namespace win32_testing
