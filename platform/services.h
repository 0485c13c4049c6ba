#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/copy_chunk.h"

namespace platform {

// How the process ends; a caller that starts the installer (a script, a test) can tell these apart.
enum class ExitCode : int {
  kInstalled = 0,       // the installation succeeded and the user finished
  kLeft = 1,            // the user left before installing
  kFailed = 2,          // a failure was reported
  kAlreadyRunning = 3,  // another installer was already running; nothing was done
};

// Message box flags and the one answer that is read.
namespace message_flags {
constexpr unsigned kOk = 0;
constexpr unsigned kYesNo = 4;
constexpr unsigned kStopIcon = 16;
constexpr unsigned kInformationIcon = 64;
constexpr int kAnswerYes = 6;
}  // namespace message_flags

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows an application-modal message box and waits until it is closed. CR LF breaks a line.
  // Without a caption the box bears the application title.
  virtual int ShowMessage(const std::wstring& text, unsigned flags, const std::optional<std::wstring>& caption) = 0;
  // The last report of a program that cannot even build its message: a fixed text under the
  // application title, with the OK button only. It allocates nothing and throws nothing.
  virtual void ShowFixedMessage(const wchar_t* text) noexcept = 0;
};

class Program {
 public:
  virtual ~Program() = default;
  // The folder of the running program, ending in a backslash only at a drive's root.
  virtual std::wstring AppFolder() const = 0;
  virtual std::wstring AppTitle() const = 0;
  // The list of files that the program's release vouches for, as the executable carries it;
  // nothing in a build that carries none.
  virtual std::optional<std::string> ReleaseListText() const = 0;
  // Ends the program at once; no further statement of any caller runs.
  [[noreturn]] void EndProgram(ExitCode code) {
    Exit(code);
    std::abort();  // an Exit that came back would let the caller run on
  }

 private:
  // Ends the program; never returns (the test double throws instead).
  virtual void Exit(ExitCode code) = 0;
};

// What a release vouches for of one of its files.
struct FileFingerprint {
  std::array<std::uint8_t, 32> sha256;
  std::uint64_t size;
  bool operator==(const FileFingerprint& other) const { return sha256 == other.sha256 && size == other.size; }
};

// One file of an installation, read whole into the installer's temporary file beside its target,
// checked and on the disk, waiting to replace the target. Its temporary file goes with it (deleted)
// unless it has replaced the target.
class StagedCopy {
 public:
  virtual ~StagedCopy() = default;
  // Renames the temporary file over the target in one step. Throws RunError: 70 when another
  // program holds or maps the target and has not let go of it within about a second, 75 when the
  // target may not be replaced (read-only, a folder, a refusal of the file system's own).
  virtual void ReplaceTarget() = 0;
  // Makes the replacement durable: on the disk, not only in the cache. Throws RunError.
  virtual void FlushReplacement() = 0;
};

// The bytes that the first phase has read of its sources, counted by whichever thread reads them and
// looked at by the window thread, which shows how far the copy is.
class ReadMeter {
 public:
  explicit ReadMeter(std::uint64_t toRead) : toRead_(toRead) {}
  void Read(std::uint64_t bytes) { read_.fetch_add(bytes, std::memory_order_relaxed); }
  std::uint64_t read() const { return read_.load(std::memory_order_relaxed); }
  std::uint64_t toRead() const { return toRead_; }

 private:
  std::atomic<std::uint64_t> read_{0};
  std::uint64_t toRead_;
};

// What a job of the first phase throws once it was stopped: its result can no longer be reported,
// and whoever runs the jobs drops it.
class JobStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "job stopped"; }
};

// Whether the job that runs a copy is still wanted: no longer once a job before it in the plan's
// order has failed, or once the session ends. Asked from the job's own thread between two reads and
// between two looks at a held file; set from any thread.
class JobStop {
 public:
  virtual ~JobStop() = default;
  virtual bool Stopped() const = 0;
  void ThrowIfStopped() const {
    if (Stopped()) throw JobStopped();
  }
};

// The stop of a copy that nothing stops: one made outside the first phase.
class NeverStopped final : public JobStop {
 public:
  bool Stopped() const override { return false; }
};

// Where the progress of the installation shows (the taskbar button), told on the window thread.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void ShowProgress(std::uint64_t done, std::uint64_t total) = 0;
  // A failure message follows.
  virtual void ShowFailed() = 0;
  // The installation is over; nothing more to show.
  virtual void Clear() = 0;
};

// One job of the first phase: a file staged beside its target. It asks its stop between steps and
// throws JobStopped once stopped.
using Job = std::function<std::unique_ptr<StagedCopy>(const JobStop& stop)>;

// What the first phase gives: every job's staged copy in the jobs' order when none failed; otherwise
// what each job threw, in the jobs' order (nothing for a job that succeeded, never started or was
// stopped), and no copy: the copies of the jobs that had succeeded are gone with their temporary
// files before the failure is reported.
struct PhaseOutcome {
  std::vector<std::unique_ptr<StagedCopy>> staged;
  std::vector<std::exception_ptr> failures;
};

// Runs the first phase's jobs, a file each, and waits on the window thread until the outcome is
// known: every job has ended, or one has failed and every job before it in the order has ended.
// Jobs run side by side where the machine has processors for them; a single worker takes them in
// their order. Once a job has failed, no job after it in the order starts and those that run are
// stopped: their results could not be reported anyway. A stopped job that does not end at once (a
// read that the system cannot cancel) is left behind and may still run after RunAll has returned,
// so a job owns, or shares, whatever it touches. While waiting, the window thread calls whileWaiting
// now and then.
class Workers {
 public:
  virtual ~Workers() = default;
  virtual PhaseOutcome RunAll(const std::vector<Job>& jobs, const std::function<void()>& whileWaiting) = 0;
  // The session ends while RunAll waits (called from what the window thread answers meanwhile):
  // stops every job and waits for them to end, within a bound that the end of a session leaves a
  // program, and drops the copies already staged, so that no temporary file stays behind. Nothing
  // when no job runs.
  virtual void StopRunning() = 0;
};

// What a target's read-only attribute means to its copy: the trial host ships its libraries
// read-only, and the installation clears their attributes just before it replaces them.
enum class ReadOnlyTarget { kRefused, kClearedBeforeReplace };

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The first step of a copy, which changes nothing of the target: reads the whole source into a
  // temporary file beside the target, checks it and flushes it, then checks the target as far as
  // a check can go. Throws RunError: 53 when the source is missing, 76 when the target's folder is
  // missing, 61 when its disk is full, 75 when that folder may not be written or a folder or a
  // refused read-only file is in the target's place, 70 when another program holds the target and
  // has not let go of it within about a second. With a fingerprint, the bytes read must have that
  // SHA-256 digest and size, or it fails with 23 (DamagedSourceError): a source of another size fails
  // before a byte of it is read, and no more of it is read than one byte past that size. The bytes
  // read are counted in the meter, if there is one. Once the stop is set, the copy throws JobStopped
  // at its next step and leaves nothing behind. Safe to call from several threads at once.
  virtual std::unique_ptr<StagedCopy> StageCopy(const std::wstring& source, const std::wstring& target,
                                                const std::optional<FileFingerprint>& expected, ReadOnlyTarget readOnly,
                                                ReadMeter* meter, const JobStop& stop) = 0;
  // The size of a file; nothing when it cannot be told (the copy then reports why).
  virtual std::optional<std::uint64_t> SizeOf(const std::wstring& path) = 0;
  // Throws what SetAttributesNormal would throw for the path, changing nothing: 53 when the file
  // is missing, 76 when its folder is missing.
  virtual void CheckFileExists(const std::wstring& path) = 0;
  // Clears every attribute of an existing file. Throws RunError: 53 when the file is missing,
  // 76 when its folder is missing.
  virtual void SetAttributesNormal(const std::wstring& path) = 0;
  // Gives an existing file the attributes that the trial host ships its libraries with, read-only
  // and hidden. Throws as SetAttributesNormal.
  virtual void SetAttributesReadOnlyHidden(const std::wstring& path) = 0;

  // One copy in both steps at once, for a caller that replaces a single file.
  void CopyFileOver(const std::wstring& source, const std::wstring& target,
                    const std::optional<FileFingerprint>& expected) {
    const std::unique_ptr<StagedCopy> staged =
        StageCopy(source, target, expected, ReadOnlyTarget::kRefused, nullptr, NeverStopped());
    staged->ReplaceTarget();
    staged->FlushReplacement();
  }
};

// The system's ANSI code page, through which registry names and data pass.
class AnsiCodePage {
 public:
  virtual ~AnsiCodePage() = default;
  virtual std::string ToAnsi(const std::wstring& text) const = 0;
  virtual std::wstring FromAnsi(const std::string& bytes) const = 0;
};

// The platform services that the installation relies on, wired once at program start.
struct Services {
  MessageBoxes& messages;
  Program& program;
  FileSystem& files;
  const AnsiCodePage& codePage;
  Workers& workers;
  ProgressSink& progress;
};

}  // namespace platform
