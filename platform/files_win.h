#pragma once

#include <windows.h>

#include <winternl.h>

#include "platform/services.h"
#include "platform/system_functions_win.h"

namespace platform {

// The NT statuses by which a rename or a delete through a handle is refused.
namespace nt_status {
constexpr NTSTATUS kAccessDenied = static_cast<NTSTATUS>(0xC0000022);
constexpr NTSTATUS kSharingViolation = static_cast<NTSTATUS>(0xC0000043);
constexpr NTSTATUS kFileLockConflict = static_cast<NTSTATUS>(0xC0000054);
constexpr NTSTATUS kLockNotGranted = static_cast<NTSTATUS>(0xC0000055);
constexpr NTSTATUS kDeletePending = static_cast<NTSTATUS>(0xC0000056);
constexpr NTSTATUS kCannotDelete = static_cast<NTSTATUS>(0xC0000121);
}  // namespace nt_status

// The Win32 error that a rename over the target stands for when it is still refused after a probe
// found the target free of holders: 1224 (in use, 70) for access denied, which there means a
// mapping of the file; a pending delete, a file that may not be deleted and every other refusal as
// what they are.
DWORD Win32ErrorOfRefusedReplace(NTSTATUS status, system_functions::RtlNtStatusToDosError::Pointer win32ErrorOf);

// ReadFile as the copy calls it on its source: with an OVERLAPPED that names the offset on a
// source opened for overlapped reads, without one at the file pointer on another.
using ReadSourceFunction = BOOL(WINAPI*)(HANDLE file, LPVOID buffer, DWORD length, LPDWORD read,
                                         LPOVERLAPPED overlapped);

// How the copy reads its sources: as their drive suits them (ReadsOverlapped), or overlapped
// wherever they lie (a test of the overlapped copy on a fixed disk).
enum class SourceReads { kAsTheDriveSuits, kAlwaysOverlapped };

// File operations on the real file system. A copy replaces its target atomically and never leaves
// the target read-only or a temporary file behind.
class Win32FileSystem : public FileSystem {
 public:
  // The rename and delete through a handle go through NtSetInformationFile, and the reads of a
  // source through ReadFile; a test may pass functions that stand in for them, nothing otherwise.
  explicit Win32FileSystem(system_functions::NtSetInformationFile::Pointer setInformation = nullptr,
                           ReadSourceFunction readSource = nullptr,
                           SourceReads sourceReads = SourceReads::kAsTheDriveSuits);

  std::unique_ptr<StagedCopy> StageCopy(const std::wstring& source, const std::wstring& target,
                                        const std::optional<FileFingerprint>& expected, ReadOnlyTarget readOnly,
                                        ReadMeter* meter, const JobStop& stop) override;
  std::optional<std::uint64_t> SizeOf(const std::wstring& path) override;
  void CheckFileExists(const std::wstring& path) override;
  void SetAttributesNormal(const std::wstring& path) override;
  void SetAttributesReadOnlyHidden(const std::wstring& path) override;

 private:
  system_functions::NtSetInformationFile::Pointer setInformation_;
  ReadSourceFunction readSource_;
  SourceReads sourceReads_;
};

}  // namespace platform
