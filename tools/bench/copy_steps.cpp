// Where the time of the installer's copies goes: the installer's own copy (platform/files_win.cpp,
// linked as it ships) of each pair of files, next to its floor (CopyFileW, flushed, SHA-256 of the
// same bytes), then each step that the copy makes beyond the floor, timed on its own with the same
// calls on the same files. The sides alternate, --runs N times (default 5); each line gives the
// minimum and median of its runs in milliseconds, summed over the pairs.
//   copy_steps [--runs N] SOURCE TARGET [SOURCE TARGET]...
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/verified_copy.h"
#include "platform/files_win.h"
#include "platform/handles_win.h"
#include "platform/run_error.h"
#include "platform/sha256_win.h"

namespace {

struct Pair {
  std::wstring source;
  std::wstring target;
  platform::FileFingerprint fingerprint;
};

double NowMs() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return 1000.0 * double(now.QuadPart) / double(frequency.QuadPart);
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

platform::FileFingerprint FingerprintOf(const std::wstring& path) {
  platform::FileHandle file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  std::vector<char> chunk(64 * 1024);
  platform::Sha256 digest;
  std::uint64_t size = 0;
  DWORD read = 0;
  while (ReadFile(file.get(), chunk.data(), DWORD(chunk.size()), &read, nullptr) && read > 0) {
    digest.Add(chunk.data(), read);
    size += read;
  }
  return {digest.Finish(), size};
}

// A 64 KB write loop into a file of its own, optionally hashing each chunk after writing it.
void WriteLoop(const Pair& pair, bool hash, bool flush) {
  const std::wstring path = FolderOf(pair.target) + L"\\copy_steps.tmp";
  platform::FileHandle from(CreateFileW(pair.source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  platform::FileHandle to(
      CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr));
  std::optional<platform::Sha256> digest;
  if (hash) digest.emplace();
  std::vector<char> chunk(64 * 1024);
  DWORD read = 0, written = 0;
  while (ReadFile(from.get(), chunk.data(), DWORD(chunk.size()), &read, nullptr) && read > 0) {
    WriteFile(to.get(), chunk.data(), read, &written, nullptr);
    if (digest) digest->Add(chunk.data(), read);
  }
  if (digest) digest->Finish();
  if (flush) FlushFileBuffers(to.get());
}

void HashOnly(const Pair& pair) {
  platform::FileHandle from(CreateFileW(pair.source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  platform::Sha256 digest;
  std::vector<char> chunk(64 * 1024);
  DWORD read = 0;
  while (ReadFile(from.get(), chunk.data(), DWORD(chunk.size()), &read, nullptr) && read > 0)
    digest.Add(chunk.data(), read);
  digest.Finish();
}

void LeftoverSearch(const Pair& pair) {
  WIN32_FIND_DATAW entry;
  const std::wstring pattern = FolderOf(pair.target) + L"\\~merako8-cestina-*.tmp";
  const platform::FindHandle search(FindFirstFileW(pattern.c_str(), &entry));
}

void TargetProbe(const Pair& pair) {
  GetFileAttributesW(pair.target.c_str());
  const platform::FileHandle probe(
      CreateFileW(pair.target.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  WIN32_FIND_DATAW entry;
  const platform::FindHandle found(FindFirstFileW(pair.target.c_str(), &entry));
  GetFullPathNameW(pair.target.c_str(), 0, nullptr, nullptr);
}

void SourceTime(const Pair& pair) {
  const platform::FileHandle from(
      CreateFileW(pair.source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  const platform::FileHandle to(
      CreateFileW(pair.target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  FILETIME lastWrite;
  if (GetFileTime(from.get(), nullptr, nullptr, &lastWrite)) SetFileTime(to.get(), nullptr, nullptr, &lastWrite);
}

// A rename of a flushed copy over the target (a file of the target's size, as a copy leaves it),
// with and without the flush after it; MoveFileExW stands in for the rename through the handle,
// which ends in the same rename(2) of the Wine server.
void RenameOver(const Pair& pair, bool flush) {
  const std::wstring path = FolderOf(pair.target) + L"\\copy_steps.tmp";
  MoveFileExW(path.c_str(), pair.target.c_str(), MOVEFILE_REPLACE_EXISTING);
  if (!flush) return;
  const platform::FileHandle to(
      CreateFileW(pair.target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  FlushFileBuffers(to.get());
}

struct Step {
  const char* name;
  std::function<void(const Pair&)> run;
  std::function<void(const Pair&)> prepare;  // untimed, before each pair
  std::vector<double> times;
};

std::vector<Step> Steps() {
  const auto nothing = [](const Pair&) {};
  const auto writeCopy = [](const Pair& pair) { WriteLoop(pair, false, false); };
  // The installer's copy is on the disk before its rename: a rename timed after an unflushed write
  // would pay for writing the data too.
  const auto flushedCopy = [](const Pair& pair) { WriteLoop(pair, false, true); };
  return {
      {"floor: CopyFileW, flush, SHA-256 apart",
       [](const Pair& p) { bench::CopyAsFloor(p.source.c_str(), p.target.c_str(), bench::CopyFloor::kVerified); },
       nothing,
       {}},
      {"installer's copy, verified (files_win.cpp)",
       [](const Pair& p) { platform::Win32FileSystem().CopyFileOver(p.source, p.target, p.fingerprint); },
       nothing,
       {}},
      {"installer's copy, unverified (files_win.cpp)",
       [](const Pair& p) { platform::Win32FileSystem().CopyFileOver(p.source, p.target, std::nullopt); },
       nothing,
       {}},
      {"CopyFileW, flushed",
       [](const Pair& p) { bench::CopyAsFloor(p.source.c_str(), p.target.c_str(), bench::CopyFloor::kFlushed); },
       nothing,
       {}},
      {"SHA-256 of the source alone", HashOnly, nothing, {}},
      {"64 KB read/write loop", writeCopy, nothing, {}},
      {"64 KB read/write loop, flushed", [](const Pair& p) { WriteLoop(p, false, true); }, nothing, {}},
      {"64 KB read/write/hash loop, flushed", [](const Pair& p) { WriteLoop(p, true, true); }, nothing, {}},
      {"a SHA-256 context (the provider acquired, a hash created)",
       [](const Pair&) { platform::Sha256().Finish(); },
       nothing,
       {}},
      {"leftover search", LeftoverSearch, nothing, {}},
      {"look at the target (attributes, probe, spelling, full path)", TargetProbe, nothing, {}},
      {"source's last-write time onto the copy", SourceTime, nothing, {}},
      {"rename over the target", [](const Pair& p) { RenameOver(p, false); }, flushedCopy, {}},
      {"rename over the target, then flush", [](const Pair& p) { RenameOver(p, true); }, flushedCopy, {}},
  };
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int first = 1, runs = 5;
  if (argc > 2 && std::wcscmp(argv[1], L"--runs") == 0) {
    runs = _wtoi(argv[2]);
    first = 3;
  }
  if (argc - first < 2 || (argc - first) % 2 != 0) {
    std::fprintf(stderr, "usage: copy_steps [--runs N] SOURCE TARGET [SOURCE TARGET]...\n");
    return 2;
  }
  std::vector<Pair> pairs;
  for (int i = first; i + 1 < argc; i += 2) pairs.push_back({argv[i], argv[i + 1], FingerprintOf(argv[i])});
  std::vector<Step> steps = Steps();
  try {
    for (int run = 0; run < runs; ++run) {
      // Forwards, then backwards: each step as often early as late in a run.
      for (std::size_t k = 0; k < steps.size(); ++k) {
        Step& step = steps[run % 2 == 0 ? k : steps.size() - 1 - k];
        double total = 0;
        for (const Pair& pair : pairs) {
          step.prepare(pair);
          const double start = NowMs();
          step.run(pair);
          total += NowMs() - start;
        }
        step.times.push_back(total);
      }
    }
  } catch (const platform::RunError& error) {
    std::fprintf(stderr, "copy_steps: the installer's copy failed, error %d\n", int(error.number));
    return 1;
  }
  DeleteFileW((FolderOf(pairs.front().target) + L"\\copy_steps.tmp").c_str());
  for (const Step& step : steps) {
    std::printf("%8.1f %8.1f  %s\n", *std::min_element(step.times.begin(), step.times.end()), Median(step.times),
                step.name);
  }
  return 0;
}
