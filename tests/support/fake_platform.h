#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "install/installation.h"
#include "platform/services.h"

namespace testing_support {

// Thrown by the test double of EndProgram: the program would have ended here.
struct ProgramEnded {
  platform::ExitCode code;
};

struct ShownMessage {
  std::wstring text;
  unsigned flags;
  std::wstring caption;  // as the box shows it: its own caption or the application title
};

class FakeMessages : public platform::MessageBoxes {
 public:
  explicit FakeMessages(std::wstring appTitle) : appTitle_(std::move(appTitle)) {}
  int ShowMessage(const std::wstring& text, unsigned flags, const std::optional<std::wstring>& caption) override;
  void ShowFixedMessage(const wchar_t* text) noexcept override;
  const std::vector<ShownMessage>& shown() const { return shown_; }
  int answer = 1;  // OK
  // How many of the next ShowMessage calls throw std::bad_alloc, as when memory has truly run out.
  int showsOutOfMemory = 0;

 private:
  std::wstring appTitle_;
  std::vector<ShownMessage> shown_;
};

class FakeProgram : public platform::Program {
 public:
  FakeProgram(std::wstring appFolder, std::wstring appTitle)
      : appFolder_(std::move(appFolder)), appTitle_(std::move(appTitle)) {}
  std::wstring AppFolder() const override { return appFolder_; }
  std::wstring AppTitle() const override { return appTitle_; }
  std::optional<std::string> ReleaseListText() const override { return releaseList; }
  std::optional<std::string> releaseList;  // none: a build that carries no list

 private:
  void Exit(platform::ExitCode code) override { throw ProgramEnded{code}; }
  std::wstring appFolder_;
  std::wstring appTitle_;
};

// An in-memory file system: folders, files with their content, attributes and whether another
// program holds them open. Paths are compared without regard to case, as on Windows. A copy fails
// as Win32FileSystem's does (tests/support/file_system_contract.h holds both to the same cases).
class FakeFileSystem : public platform::FileSystem {
 public:
  struct File {
    std::wstring spelling;  // the path as the file was named when it was made
    std::string content;
    bool readOnly = false;
    bool hidden = false;
    bool heldOpen = false;  // open with share mode 0 by another program: a look at the target finds it
    bool mapped = false;    // mapped into memory by another program: only the rename finds it
  };

  void AddFolder(const std::wstring& path);
  // Adds the file, and its folder if missing.
  void AddFile(const std::wstring& path, std::string content, bool readOnly = false);
  void Remove(const std::wstring& path) { files_.erase(Folded(path)); }
  // The folder may be read but no file may be created in it.
  void MakeUnwritable(const std::wstring& folder);
  // The folder lies on a disk with only this much room for a copy.
  void SetFreeSpace(const std::wstring& folder, std::size_t bytes);
  File* Find(const std::wstring& path);
  File& ExistingFile(const std::wstring& path);
  bool Exists(const std::wstring& path) const;
  // Every file under a folder, at any depth: its path below the folder with "/" between the parts,
  // in the spelling it was added with, and its content; sorted by path.
  std::vector<std::pair<std::wstring, std::string>> FilesUnder(const std::wstring& folder) const;
  // The names of the files and folders directly inside a folder, in lower case, sorted.
  std::vector<std::wstring> NamesIn(const std::wstring& folder) const;

  std::unique_ptr<platform::StagedCopy> StageCopy(const std::wstring& source, const std::wstring& target,
                                                  const std::optional<platform::FileFingerprint>& expected,
                                                  platform::ReadOnlyTarget readOnly, platform::ReadMeter* meter,
                                                  const platform::JobStop& stop) override;
  std::optional<std::uint64_t> SizeOf(const std::wstring& path) override;
  void CheckFileExists(const std::wstring& path) override;

  // The double's stand-in for SHA-256, as Cp1250 stands in for the system's code page: not a
  // cryptographic digest, but any change of content that the tests make changes it.
  static platform::FileFingerprint FingerprintOf(const std::string& content);
  void SetAttributesNormal(const std::wstring& path) override;
  void SetAttributesReadOnlyHidden(const std::wstring& path) override;

  // Every operation in its order, as "copy SOURCE > TARGET" (the source read into its temporary
  // file beside the target), "attributes PATH" (cleared), "read-only hidden PATH" or "replace TARGET" (the rename over
  // the target).
  const std::vector<std::wstring>& log() const { return log_; }

  // Runs on the staging thread as a copy begins to read its source, outside the double's lock: a
  // case can hold one copy there while others run.
  std::function<void(const std::wstring& source)> whileReading;
  // Runs just before each rename over a target, as another program that takes the target then.
  std::function<void(const std::wstring& target)> beforeReplace;
  // The flush of the replacement of this target fails with this run-time error number.
  std::optional<std::pair<std::wstring, std::int32_t>> failingFlush;
  // The reads of a source fail with a run-time error from an offset on, as a scratched disc's do:
  // what came before is counted as read.
  struct FailingRead {
    std::wstring source;
    std::uint64_t offset;
    std::int32_t number;
  };
  std::optional<FailingRead> failingRead;

 private:
  struct Folder {
    bool writable = true;
    std::optional<std::size_t> freeBytes;  // unlimited when not set
  };

  class Staged;

  static std::wstring Folded(const std::wstring& path);
  std::size_t TemporaryBytesIn(const std::wstring& folder) const;
  void ThrowIfTargetIsRefused(const std::wstring& target, platform::ReadOnlyTarget readOnly);
  static std::wstring FolderOf(const std::wstring& path);
  static std::wstring NameOf(const std::wstring& path);
  std::map<std::wstring, Folder> folders_;  // by folded path
  std::map<std::wstring, File> files_;
  std::vector<std::wstring> log_;
  int temporaries_ = 0;
  // Held while a copy is staged, as workers stage side by side. A double assigned afresh (a case
  // that starts from an empty file system) starts unlocked.
  struct StagingLock {
    StagingLock() = default;
    StagingLock(const StagingLock&) {}
    StagingLock& operator=(const StagingLock&) { return *this; }
    std::atomic_flag flag = ATOMIC_FLAG_INIT;
  } staging_;
};

// What the installation showed of its progress, in its order, and what the taskbar button shows now.
class FakeProgress : public platform::ProgressSink {
 public:
  struct Shown {
    std::uint64_t done;
    std::uint64_t total;
  };
  enum class Button { kPlain, kProgress, kFailed };
  void ShowProgress(std::uint64_t done, std::uint64_t total) override {
    shown.push_back({done, total});
    button = Button::kProgress;
  }
  void ShowFailed() override {
    failedAfterMessages = messages == nullptr ? 0 : messages->shown().size();
    button = Button::kFailed;
  }
  void Clear() override { button = Button::kPlain; }

  std::vector<Shown> shown;
  const FakeMessages* messages = nullptr;  // set: ShowFailed notes how many messages were shown before it
  std::optional<std::size_t> failedAfterMessages;
  Button button = Button::kPlain;
};

class FakeView : public install::CompletionView {
 public:
  void ShowBanner(install::Banner shown) override { banner = shown; }
  void SetResultCaption(const std::wstring& text) override { caption = text; }
  void FilesReplaced() override { filesReplaced = true; }
  std::optional<install::Banner> banner;
  std::wstring caption;
  bool filesReplaced = false;
};

}  // namespace testing_support
