#pragma once

#include <windows.h>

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

// A virus scanner that watches a folder: it opens the first file there that matches the pattern as
// soon as the file may be opened, shared for reading only, and keeps it open for holdMs. The
// destructor waits until it has let go, or until it gave up after a few seconds of not finding one.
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

}  // namespace win32_testing
