#include "platform/files_win.h"

#include <windows.h>

#include <winternl.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "platform/handles_win.h"
#include "platform/media_drive_win.h"
#include "platform/run_error_win.h"
#include "platform/sha256_win.h"
#include "platform/system_functions_win.h"
// The temporary files' name (install/resource_sets.toml): "~merako8-cestina-XXXXXXXX.tmp".
#include "temporary_files.h"

namespace platform {
namespace {

// How many names are tried before giving up when each one is taken.
constexpr int kTemporaryNameAttempts = 100;
// The longest path that a file system names a file by, in characters.
constexpr std::size_t kLongestPath = 32768;

// How long another program may hold a file before the copy gives up, and the pause between two
// attempts. Virus scanners and search indexers open a freshly written file for a few
// milliseconds; a running Merako 8 holds its libraries for as long as it runs.
constexpr DWORD kHolderPatienceMs = 1000;
constexpr DWORD kRetryPauseMs = 50;

[[noreturn]] void ThrowWin32Error(DWORD code) { throw RunErrorFromWin32(code); }
[[noreturn]] void ThrowLastError() { ThrowWin32Error(GetLastError()); }

std::wstring FolderOf(const std::wstring& path) {
  const auto slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

// The length of every temporary name, which is longer than the host's library names.
constexpr std::size_t kTemporaryNameLength =
    std::size(kTemporaryPrefix) - 1 + kTemporaryUniqueDigits + std::size(kTemporarySuffix) - 1;

std::wstring FullPathOf(const std::wstring& path) {
  const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) ThrowLastError();
  std::wstring full(length, L'\0');
  full.resize(GetFullPathNameW(path.c_str(), length, full.data(), nullptr));
  return full;
}

// The folder as the temporary file's paths start with it. A programs folder deep enough that its
// libraries' paths just fit into MAX_PATH would not fit the longer temporary name, so such a
// folder is named in its extended-length form ("\\?\"), which has no such limit on any Windows.
std::wstring FolderForTemporaries(const std::wstring& folder) {
  if (folder.size() + 1 + kTemporaryNameLength < MAX_PATH) return folder;
  const std::wstring full = FullPathOf(folder);
  // A network folder \\server\share\... becomes \\?\UNC\server\share\...
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC" + full.substr(1);
  return L"\\\\?\\" + full;
}

// The name under which ntdll knows a file, as a rename through a handle takes it: a full path
// behind "\??\", a network path as "\??\UNC\server\share\...". Such a name has no MAX_PATH limit
// and is taken as it is, so the Win32 rules (trailing dots, "..") are applied first.
std::wstring NtPathOf(const std::wstring& path) {
  constexpr wchar_t kNtPrefix[] = L"\\?\?\\";  // \??\ (escaped: no trigraph)
  struct Prefix {
    const wchar_t* win32;
    const wchar_t* nt;  // what follows kNtPrefix in its place
  };
  static constexpr Prefix kPrefixes[] = {{L"\\\\?\\", L""}, {L"\\\\.\\", L""}, {L"\\\\", L"UNC\\"}};
  const std::wstring full = FullPathOf(path);
  for (const Prefix& prefix : kPrefixes) {
    const std::size_t length = std::wcslen(prefix.win32);
    if (full.compare(0, length, prefix.win32) == 0) return kNtPrefix + (prefix.nt + full.substr(length));
  }
  return kNtPrefix + full;
}

std::wstring TemporaryName(DWORD unique) {
  std::wstring digits(kTemporaryUniqueDigits, L'0');
  for (std::size_t i = kTemporaryUniqueDigits; i-- > 0; unique >>= 4) digits[i] = L"0123456789ABCDEF"[unique & 0xF];
  return kTemporaryPrefix + digits + kTemporarySuffix;
}

bool IsUpperHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'); }

// Exactly the names that TemporaryName gives, nothing that merely resembles them.
bool IsTemporaryName(const std::wstring& name) {
  const std::wstring prefix = kTemporaryPrefix;
  const std::wstring suffix = kTemporarySuffix;
  if (name.size() != prefix.size() + kTemporaryUniqueDigits + suffix.size()) return false;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  for (std::size_t i = prefix.size(); i < prefix.size() + kTemporaryUniqueDigits; ++i) {
    if (!IsUpperHexDigit(name[i])) return false;
  }
  return true;
}

// A pause in which the thread still answers what other programs send it: a rename on the window
// thread that waits for a holder must answer the end of the session at once (refused, with the
// reason shown), not after the last rename. A worker thread has no windows and is sent nothing.
void PauseAnsweringSentMessages(DWORD pause) {
  const DWORD start = GetTickCount();
  for (DWORD waited = 0; waited < pause; waited = GetTickCount() - start) {
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, pause - waited, QS_SENDMESSAGE) != WAIT_OBJECT_0) return;
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// The time that other programs get to let go of a file, from the first attempt on; a stopped job
// waits no longer, and what the last attempt found is dropped with the job.
class Patience {
 public:
  explicit Patience(const JobStop& stop = kNeverStopped) : start_(GetTickCount()), stop_(stop) {}
  // Pauses before the next attempt; false, without pausing, once the time is up or the job stopped.
  bool PauseIfTimeIsLeft() const {
    if (GetTickCount() - start_ >= kHolderPatienceMs || stop_.Stopped()) return false;
    PauseAnsweringSentMessages(kRetryPauseMs);
    return true;
  }

 private:
  static const NeverStopped kNeverStopped;
  DWORD start_;
  const JobStop& stop_;
};

const NeverStopped Patience::kNeverStopped{};

// The refusals that a program holding the file explains, and that end when it lets go: a Win32
// error code, or the NT status of a call of ntdll's, judged before it becomes a Win32 code (the
// translation gives access denied alike for a refusal by a holder, a pending delete and a file that
// may not be deleted, which the caller must tell apart).
bool Succeeded(DWORD error) { return error == ERROR_SUCCESS; }
bool Succeeded(NTSTATUS status) { return status >= 0; }

bool MayBeABriefHold(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

bool MayBeABriefHold(NTSTATUS status) {
  return status == nt_status::kSharingViolation || status == nt_status::kAccessDenied ||
         status == nt_status::kFileLockConflict || status == nt_status::kLockNotGranted ||
         status == nt_status::kDeletePending || status == nt_status::kCannotDelete;
}

// Repeats the attempt (which gives a Win32 error code or an NT status) while it is refused as by a
// holder and the patience lasts; gives the last result.
template <typename Attempt>
auto RetryWhileHeld(Attempt attempt, const Patience& patience) {
  for (;;) {
    const auto result = attempt();
    if (Succeeded(result) || !MayBeABriefHold(result) || !patience.PauseIfTimeIsLeft()) return result;
  }
}

// Deletes the temporary files that an earlier run left in the folder when it was ended mid-copy
// (its window stopped answering during a slow copy from a CD, and the user let Windows end it).
// A live installation keeps its temporary file open without delete sharing until the file has
// replaced its target, so such a file cannot be deleted here and stays its owner's. A folder that
// cannot be searched is left to the copy to report.
void RemoveLeftoverTemporaries(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  const std::wstring pattern = folder + L"\\" + kTemporaryPrefix + L"*" + kTemporarySuffix;
  const FindHandle search(FindFirstFileW(pattern.c_str(), &entry));
  if (!search) return;
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !IsTemporaryName(entry.cFileName)) continue;
    DeleteFileW((folder + L"\\" + entry.cFileName).c_str());
  } while (FindNextFileW(search.get(), &entry));
}

// The ntdll calls that rename, delete and name a file through a handle: XP SP3 and every later
// Windows have them, yet a system without them is reported rather than crashed on.
struct NtFileCalls {
  system_functions::NtSetInformationFile::Pointer setInformation;
  system_functions::NtQueryInformationFile::Pointer queryInformation;
  system_functions::RtlNtStatusToDosError::Pointer win32ErrorOf;
};

NtFileCalls LookUpNtFileCalls(system_functions::NtSetInformationFile::Pointer setInformation) {
  const NtFileCalls calls{
      setInformation != nullptr ? setInformation : SystemFunction<system_functions::NtSetInformationFile>(),
      SystemFunction<system_functions::NtQueryInformationFile>(),
      SystemFunction<system_functions::RtlNtStatusToDosError>()};
  if (calls.setInformation == nullptr || calls.queryInformation == nullptr || calls.win32ErrorOf == nullptr) {
    ThrowWin32Error(ERROR_PROC_NOT_FOUND);
  }
  return calls;
}

// The last part of a path, after its last backslash.
std::wstring NameOf(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

// The installer's own file beside the target. It stays open from its first byte until it has
// replaced the target, shared for reading only: no other program can write it, delete it, rename
// it or put another file under its name between the check of its bytes and the replace, which is
// made through this handle. A file that has not replaced its target is deleted through the same
// handle when it goes out of scope: no failure of a copy, a full disk included, leaves it behind.
class TemporaryFile {
 public:
  // Creates it in the folder under a name that no file there has yet.
  static TemporaryFile CreateIn(const std::wstring& folder,
                                system_functions::NtSetInformationFile::Pointer setInformation) {
    const NtFileCalls calls = LookUpNtFileCalls(setInformation);
    DWORD unique = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt, ++unique) {
      const std::wstring name = TemporaryName(unique);
      FileHandle file(CreateFileW((folder + L"\\" + name).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (file) return TemporaryFile(calls, std::move(file), name);
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) ThrowWin32Error(error);
    }
    ThrowWin32Error(ERROR_FILE_EXISTS);
  }

  // Marked for deletion before it is closed: a program that opened it to read it (a search
  // indexer) only defers the removal until it lets go. One that keeps it from being deleted for a
  // moment (a scanner that maps it) gets the patience that a holder of a target gets. The file is
  // deleted only while the handle still names it: a rename that a network redirector or a filter
  // driver reported as failed may have taken place, and the installed library must stay.
  ~TemporaryFile() {
    if (replacedTarget_ || !StillNamesTheTemporaryFile()) return;
    FILE_DISPOSITION_INFORMATION disposition{TRUE};
    RetryWhileHeld([&] { return SetInformation(&disposition, sizeof disposition, FileDispositionInformation); },
                   Patience());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  HANDLE handle() const { return file_.get(); }
  system_functions::RtlNtStatusToDosError::Pointer win32ErrorOf() const { return calls_.win32ErrorOf; }

  // Renames it over the target, named as ntdll names files (NtPathOf); gives the NT status.
  NTSTATUS ReplaceTarget(const std::wstring& ntTarget) {
    const auto nameBytes = static_cast<ULONG>(ntTarget.size() * sizeof(wchar_t));
    std::vector<char> buffer(sizeof(FILE_RENAME_INFORMATION) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->FileNameLength = nameBytes;
    std::memcpy(rename->FileName, ntTarget.data(), nameBytes);
    const NTSTATUS status = SetInformation(rename, static_cast<ULONG>(buffer.size()), FileRenameInformation);
    replacedTarget_ = status >= 0;
    return status;
  }

 private:
  TemporaryFile(NtFileCalls calls, FileHandle file, std::wstring name)
      : calls_(calls), file_(std::move(file)), name_(std::move(name)) {}

  NTSTATUS SetInformation(void* information, ULONG length, FILE_INFORMATION_CLASS kind) {
    IO_STATUS_BLOCK status;
    return calls_.setInformation(file_.get(), &status, information, length, kind);
  }

  // Whether the file that the handle names now is still the one that was created under the
  // temporary name; a file whose name cannot be asked is not deleted (the next run sweeps it).
  bool StillNamesTheTemporaryFile() const {
    struct NameInformation {
      ULONG length;
      wchar_t name[kLongestPath];
    } information{};
    IO_STATUS_BLOCK status;
    if (calls_.queryInformation(file_.get(), &status, &information, sizeof information, FileNameInformation) < 0) {
      return false;
    }
    const std::wstring path(information.name, information.length / sizeof(wchar_t));
    return NameOf(path) == name_;
  }

  NtFileCalls calls_;
  FileHandle file_;
  std::wstring name_;
  bool replacedTarget_ = false;
};

// Opened for overlapped reads where they pay: the copy then reads the next chunk while it writes
// and hashes the last.
FileHandle OpenSource(const std::wstring& source, bool overlapped) {
  const DWORD flags = FILE_FLAG_SEQUENTIAL_SCAN | (overlapped ? FILE_FLAG_OVERLAPPED : 0);
  FileHandle file(CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags, nullptr));
  if (file) return file;
  const DWORD error = GetLastError();
  // A missing folder on the media is a missing installation file too, not a missing target folder.
  ThrowWin32Error(error == ERROR_PATH_NOT_FOUND ? ERROR_FILE_NOT_FOUND : error);
}

// A temporary file in the target's folder, so that the finished copy can be renamed over the
// target on the same volume. A folder that the account may not write gives access denied here.
TemporaryFile CreateTemporaryBeside(const std::wstring& target,
                                    system_functions::NtSetInformationFile::Pointer setInformation) {
  const std::wstring folder = FolderForTemporaries(FolderOf(target));
  RemoveLeftoverTemporaries(folder);
  return TemporaryFile::CreateIn(folder, setInformation);
}

void WriteWhole(HANDLE file, const char* data, DWORD length) {
  DWORD written = 0;
  if (!WriteFile(file, data, length, &written, nullptr)) ThrowLastError();
  if (written != length) ThrowWin32Error(ERROR_DISK_FULL);
}

// Gives the copy the source's last-write time, as a copy by the system does: the host's files then
// tell which release they came from. A file system that keeps no such time costs the copy nothing.
void KeepLastWriteTime(const FileHandle& source, const TemporaryFile& temporary) {
  FILETIME lastWrite;
  if (GetFileTime(source.get(), nullptr, nullptr, &lastWrite))
    SetFileTime(temporary.handle(), nullptr, nullptr, &lastWrite);
}

// What a read of the source may ask for: a chunk, but never more than one byte past the most that
// the copy takes. A source longer than the release's list then shows as one byte too long, without
// the rest of it read (a damaged CD can hold a file of hundreds of megabytes in its place).
DWORD NextReadBytes(std::uint64_t copied, std::uint64_t mostBytes, DWORD chunkBytes) {
  const std::uint64_t left = mostBytes - copied;
  return left >= chunkBytes ? chunkBytes : static_cast<DWORD>(left + 1);
}

// How the copy reads its source: through which function (ReadFile, or a test's stand-in), in
// chunks of how many bytes, and whether overlapped (the source was opened for it).
struct SourceReading {
  ReadSourceFunction read;
  DWORD chunkBytes;
  bool overlapped;
};

// How long a wait for a read goes without looking at the job's stop: a stopped job ends within it.
constexpr DWORD kStopLookMs = 20;

// The read of one chunk of the source, in flight while the chunk before it is written and hashed.
// A source opened for synchronous reads is read when Finish asks for the chunk, at its file
// pointer, into the one buffer that it then needs: under Wine a read that names its offset, or
// signals an event, costs a call to its server. A read still in flight when the job is stopped, or
// when the copy ends otherwise (a write failed), is cancelled and waited for: its buffer must
// outlive it. CancelIo cancels the reads that this thread started, which are the copy's own; XP
// has it.
class ChunkRead {
 public:
  ChunkRead(HANDLE source, const SourceReading& reading, const JobStop& stop)
      : source_(source),
        readSource_(reading.read),
        stop_(stop),
        event_(reading.overlapped ? CreateEventW(nullptr, TRUE, FALSE, nullptr) : nullptr) {
    if (reading.overlapped && !event_) ThrowLastError();
  }
  ~ChunkRead() { Cancel(); }
  ChunkRead(const ChunkRead&) = delete;
  ChunkRead& operator=(const ChunkRead&) = delete;

  // Starts the read of so many bytes at the offset (the next ones, for a synchronous source) into
  // the buffer, unless the job was stopped; a read that fails at once throws.
  void Start(char* buffer, std::uint64_t offset, DWORD length) {
    stop_.ThrowIfStopped();
    if (!event_) {
      deferred_ = {buffer, length};
      return;
    }
    overlapped_ = OVERLAPPED{};
    overlapped_.Offset = static_cast<DWORD>(offset);
    overlapped_.OffsetHigh = static_cast<DWORD>(offset >> 32);
    overlapped_.hEvent = event_.get();
    if (readSource_(source_, buffer, length, nullptr, &overlapped_)) {
      inFlight_ = true;
      return;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return;  // at the end already: Finish gives 0
    if (error != ERROR_IO_PENDING) ThrowFailedRead(error);
    inFlight_ = true;
  }

  // Waits for the read started last, looking at the job's stop meanwhile; the bytes it gave, 0 at
  // the end of the source (or when none was started). A read that has completed is taken without
  // a wait: under Wine each wait costs a call to its server.
  DWORD Finish() {
    if (!event_) return ReadDeferred();
    if (!inFlight_) return 0;
    while (!HasOverlappedIoCompleted(&overlapped_) && WaitForSingleObject(event_.get(), kStopLookMs) == WAIT_TIMEOUT) {
      if (!stop_.Stopped()) continue;
      Cancel();
      throw JobStopped();
    }
    DWORD read = 0;
    const BOOL done = GetOverlappedResult(source_, &overlapped_, &read, TRUE);
    inFlight_ = false;
    if (done) return read;
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    ThrowFailedRead(error);
  }

 private:
  DWORD ReadDeferred() {
    const Deferred read = std::exchange(deferred_, Deferred{});
    if (read.buffer == nullptr) return 0;
    stop_.ThrowIfStopped();
    DWORD length = 0;
    if (!readSource_(source_, read.buffer, read.length, &length, nullptr)) ThrowFailedRead(GetLastError());
    return length;
  }

  // A read cancelled under a stopped job (995) ends the job; any other failure is the read's.
  [[noreturn]] void ThrowFailedRead(DWORD error) const {
    stop_.ThrowIfStopped();
    ThrowWin32Error(error);
  }

  void Cancel() {
    if (!inFlight_) return;
    CancelIo(source_);
    DWORD ignored = 0;
    GetOverlappedResult(source_, &overlapped_, &ignored, TRUE);
    inFlight_ = false;
  }

  HANDLE source_;
  ReadSourceFunction readSource_;
  const JobStop& stop_;
  KernelObject event_;  // none for a synchronous source
  OVERLAPPED overlapped_{};
  bool inFlight_ = false;
  struct Deferred {
    char* buffer = nullptr;
    DWORD length = 0;
  } deferred_;  // the synchronous read that Finish makes
};

// The chunks of memory that the reads fill: two for overlapped reads, one read while the other is
// written and hashed, left untouched until a read fills them (a small file costs the pages that it
// fills); one for synchronous reads, which both names give.
class ChunkBuffers {
 public:
  explicit ChunkBuffers(const SourceReading& reading)
      : secondOffset_(reading.overlapped ? std::size_t{reading.chunkBytes} : 0),
        memory_(new char[secondOffset_ + reading.chunkBytes]) {}
  char* operator[](int which) const { return memory_.get() + which * secondOffset_; }

 private:
  std::size_t secondOffset_;
  std::unique_ptr<char[]> memory_;
};

// One chunk onto the temporary file and, with a digest, into the digest: the bytes checked are
// the bytes written.
void StoreChunk(const char* chunk, DWORD length, const TemporaryFile& temporary, Sha256* digest) {
  WriteWhole(temporary.handle(), chunk, length);
  if (digest != nullptr) digest->Add(chunk, length);
}

// Copies the source's content into the temporary file, up to one byte past mostBytes, each file at
// the speed of its slowest stage: the next chunk is read while the last one is written and hashed.
// The temporary file was made by this process: its attributes are normal, whatever the source's (a
// CD's files are read-only). With a digest, every byte written is also added to it and counted:
// what is checked is exactly what was written, so nothing can change the file between the check
// and the copy. A stopped job ends before its next read, or within kStopLookMs of a read in flight.
std::uint64_t CopyContent(const FileHandle& source, const TemporaryFile& temporary, Sha256* digest, ReadMeter* meter,
                          std::uint64_t mostBytes, const JobStop& stop, const SourceReading& reading) {
  const DWORD chunk = reading.chunkBytes;
  const ChunkBuffers buffers(reading);
  ChunkRead read(source.get(), reading, stop);  // after its buffers: a read in flight ends before they go
  std::uint64_t copied = 0;
  read.Start(buffers[0], 0, NextReadBytes(0, mostBytes, chunk));
  for (int current = 0;; current ^= 1) {
    const DWORD length = read.Finish();
    if (length == 0) break;
    if (meter != nullptr) meter->Read(length);
    const std::uint64_t next = copied + length;
    if (next <= mostBytes) read.Start(buffers[current ^ 1], next, NextReadBytes(next, mostBytes, chunk));
    StoreChunk(buffers[current], length, temporary, digest);
    copied = next;
  }
  KeepLastWriteTime(source, temporary);
  return copied;
}

std::uint64_t SizeOfOpen(const FileHandle& file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size)) ThrowLastError();
  return static_cast<std::uint64_t>(size.QuadPart);
}

// A source whose size is not the one that the release vouches for is damaged, whatever its bytes:
// it is refused before a byte of it is read, and before a temporary file is made for it.
void EnsureListedSize(const std::wstring& source, const FileHandle& from,
                      const std::optional<FileFingerprint>& expected) {
  if (expected && SizeOfOpen(from) != expected->size) throw DamagedSourceError(source);
}

// Copies the content and, when the release vouches for the source, checks that the copy is what it
// vouches for; a damaged file leaves with its temporary file, before it can replace the target.
void CopyVerified(const std::wstring& source, const FileHandle& from, const TemporaryFile& temporary,
                  const std::optional<FileFingerprint>& expected, ReadMeter* meter, const JobStop& stop,
                  const SourceReading& reading) {
  if (!expected) {
    CopyContent(from, temporary, nullptr, meter, UINT64_MAX, stop, reading);
    return;
  }
  Sha256 digest;
  const std::uint64_t size = CopyContent(from, temporary, &digest, meter, expected->size, stop, reading);
  if (!(FileFingerprint{digest.Finish(), size} == *expected)) throw DamagedSourceError(source);
}

// The rename that replaces the target reports access denied alike for a read-only target, a
// target that another program holds open and, on Wine, one that is mapped into memory; on Wine it
// even replaces a read-only target without complaint. So the copy asks the target itself first.
// Its read-only attribute (unless it is cleared before the replace), or a folder in its place, is
// its own state and no program's hold: access denied (75) at once, whatever the file system's own
// permissions say.
void EnsureTargetMayBeReplaced(const std::wstring& target, ReadOnlyTarget readOnly) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return;
    ThrowLastError();
  }
  DWORD refused = FILE_ATTRIBUTE_DIRECTORY;
  if (readOnly == ReadOnlyTarget::kRefused) refused |= FILE_ATTRIBUTE_READONLY;
  if ((attributes & refused) != 0) ThrowWin32Error(ERROR_ACCESS_DENIED);
}

// An open that shares nothing: a sharing violation when another program has the target open, and,
// on Windows and Wine alike, when it is loaded as a program's module and the open asks to write
// (an image may not be opened for writing); access denied when the account may not change it. A
// read-only target whose attributes are cleared later cannot be opened for writing yet: it is
// asked for reading and deleting only. A missing target is no obstacle.
DWORD ProbeTarget(const std::wstring& target, ReadOnlyTarget readOnly) {
  const DWORD access =
      readOnly == ReadOnlyTarget::kRefused ? GENERIC_READ | GENERIC_WRITE | DELETE : GENERIC_READ | DELETE;
  const FileHandle probe(CreateFileW(target.c_str(), access, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  if (probe) return ERROR_SUCCESS;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
}

// Waits, within the patience, until no other program holds the target; throws what the last look
// found when one still does (70 for a program that has it open).
void WaitUntilTargetIsFree(const std::wstring& target, ReadOnlyTarget readOnly, const Patience& patience) {
  const DWORD error = RetryWhileHeld([&] { return ProbeTarget(target, readOnly); }, patience);
  if (error != ERROR_SUCCESS) ThrowWin32Error(error);
}

// The target as the folder spells it. A rename over an existing file gives it the new name's
// spelling on NTFS, and the host's own file names (MainTextEN.dll) must stay as the host wrote
// them whatever the spelling the copy was asked for. A search for the name finds the entry as it
// is spelled on disk.
std::wstring SpelledAsOnDisk(const std::wstring& target) {
  WIN32_FIND_DATAW entry;
  const FindHandle found(FindFirstFileW(target.c_str(), &entry));
  if (!found) return target;
  return FolderOf(target) + L"\\" + entry.cFileName;
}

// A copy staged beside its target (StageCopy), holding its temporary file open until the rename.
class Win32StagedCopy : public StagedCopy {
 public:
  Win32StagedCopy(const std::wstring& target, system_functions::NtSetInformationFile::Pointer setInformation)
      : target_(target), temporary_(CreateTemporaryBeside(target, setInformation)) {}

  const TemporaryFile& temporary() const { return temporary_; }

  // The target is looked at again: a program may have taken it since it was staged, and the
  // trial's attributes have been cleared since. The rename is retried too: a scanner may take the
  // target between the probe and the rename.
  void ReplaceTarget() override {
    EnsureTargetMayBeReplaced(target_, ReadOnlyTarget::kRefused);
    const Patience patience;
    WaitUntilTargetIsFree(target_, ReadOnlyTarget::kRefused, patience);
    const std::wstring ntTarget = NtPathOf(SpelledAsOnDisk(target_));
    const NTSTATUS status = RetryWhileHeld([&] { return temporary_.ReplaceTarget(ntTarget); }, patience);
    if (status < 0) ThrowWin32Error(Win32ErrorOfRefusedReplace(status, temporary_.win32ErrorOf()));
  }

  // The file, now under the target's name, flushed through the handle that renamed it: on NTFS
  // this also commits the file system's log, which holds the rename. Windows documents
  // MOVEFILE_WRITE_THROUGH for moves made by copy and delete only, so a rename has no such flag.
  void FlushReplacement() override {
    if (!FlushFileBuffers(temporary_.handle())) ThrowLastError();
  }

 private:
  std::wstring target_;
  TemporaryFile temporary_;
};

}  // namespace

DWORD Win32ErrorOfRefusedReplace(NTSTATUS status, system_functions::RtlNtStatusToDosError::Pointer win32ErrorOf) {
  // The probe found the target free of holders and writable: a rename still refused with access
  // denied meets a mapping of the file. A data mapping whose view outlives the handle it was made
  // from does not show as a sharing violation (seen on Wine), yet its file may not be replaced.
  // That is a running program holding the target: 70.
  if (status == nt_status::kAccessDenied) return ERROR_USER_MAPPED_FILE;
  // Translated, a pending delete would read as access denied, which it is not.
  if (status == nt_status::kDeletePending) return ERROR_DELETE_PENDING;
  return win32ErrorOf(status);
}

Win32FileSystem::Win32FileSystem(system_functions::NtSetInformationFile::Pointer setInformation,
                                 ReadSourceFunction readSource, SourceReads sourceReads)
    : setInformation_(setInformation),
      readSource_(readSource != nullptr ? readSource : &ReadFile),
      sourceReads_(sourceReads) {}

// The copy goes into a temporary file beside the target, which the later rename puts in the
// target's place in one step: the target is either the old file or the complete new one, never
// half-written, and it holds exactly the bytes that were checked. Another program that holds the
// target gets about a second to let go.
std::unique_ptr<StagedCopy> Win32FileSystem::StageCopy(const std::wstring& source, const std::wstring& target,
                                                       const std::optional<FileFingerprint>& expected,
                                                       ReadOnlyTarget readOnly, ReadMeter* meter, const JobStop& stop) {
  const bool overlapped =
      sourceReads_ == SourceReads::kAlwaysOverlapped || ReadsOverlapped(DriveTypeOf(FolderOf(source)));
  const FileHandle from = OpenSource(source, overlapped);
  EnsureListedSize(source, from, expected);
  auto staged = std::make_unique<Win32StagedCopy>(target, setInformation_);
  const SourceReading reading{readSource_, overlapped ? kCopyChunkBytes : kSynchronousChunkBytes, overlapped};
  CopyVerified(source, from, staged->temporary(), expected, meter, stop, reading);
  // On the disk before the rename publishes it: a power cut must not leave a half-written library.
  if (!FlushFileBuffers(staged->temporary().handle())) ThrowLastError();
  EnsureTargetMayBeReplaced(target, readOnly);
  WaitUntilTargetIsFree(target, readOnly, Patience(stop));
  return staged;
}

std::optional<std::uint64_t> Win32FileSystem::SizeOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void Win32FileSystem::CheckFileExists(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) ThrowLastError();
}

void Win32FileSystem::SetAttributesNormal(const std::wstring& path) {
  if (!SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL)) ThrowLastError();
}

void Win32FileSystem::SetAttributesReadOnlyHidden(const std::wstring& path) {
  // Hidden first: Wine keeps it in an extended attribute, which it cannot write on a read-only file.
  if (!SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN) ||
      !SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY)) {
    ThrowLastError();
  }
}

}  // namespace platform
