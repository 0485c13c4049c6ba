#pragma once

// What the installation relies on of FileSystem's copy in its two steps (StageCopy, then the
// staged copy's ReplaceTarget), as one table of cases. The
// Windows-side tests run it against Win32FileSystem under Wine and the unit tests against
// FakeFileSystem, so the double cannot drift from the real copy. The real copy decides the numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/run_error.h"
#include "platform/services.h"

namespace testing_support {

// A file system under contract, with what each case needs to set itself up on it. Paths are
// Windows paths; the names the cases use are lower case, as the double keeps them.
class ContractFileSystem {
 public:
  virtual ~ContractFileSystem() = default;
  virtual platform::FileSystem& files() = 0;

  // A new empty folder, writable and on a disk with room, for one case.
  virtual std::wstring NewCaseFolder() = 0;
  virtual void MakeFolder(const std::wstring& path) = 0;
  virtual void WriteFile(const std::wstring& path, const std::string& content) = 0;
  virtual void MakeReadOnly(const std::wstring& path) = 0;
  // Another program opens the file with share mode 0, or maps it into memory as a running
  // program maps its libraries, and keeps it until LetGo.
  virtual void HoldOpen(const std::wstring& path) = 0;
  virtual void Map(const std::wstring& path) = 0;
  virtual void LetGo() = 0;
  // A folder that holds a file maintexten.dll and may be read but not written; nothing when this
  // side cannot make one here.
  virtual std::optional<std::wstring> UnwritableFolder() = 0;
  // A new empty folder on a disk with little free space; nothing when this side has no such disk.
  virtual std::optional<std::wstring> FolderOnASmallDisk() = 0;
  virtual std::uint64_t FreeBytesOnTheSmallDisk() = 0;
  // From this offset on, the reads of the source fail with a device error, as a scratched disc's
  // do, until LetGo.
  virtual void FailReadsFrom(const std::wstring& source, std::uint64_t offset) = 0;

  // What the file holds; nothing when there is no file of that name.
  virtual std::optional<std::string> Content(const std::wstring& path) = 0;
  // The names of the files and folders directly inside a folder, sorted.
  virtual std::vector<std::wstring> NamesIn(const std::wstring& folder) = 0;
  // The fingerprint that this side's copy computes of such content.
  virtual platform::FileFingerprint FingerprintOf(const std::string& content) = 0;
};

enum class ContractSource { kPresent, kMissing, kInAMissingFolder, kLargerThanTheSmallDisk };
enum class ContractFolder { kPresent, kMissing, kUnwritable, kOnTheSmallDisk, kAsDeepAsPathsAllow };
enum class ContractTarget { kAbsent, kPlain, kReadOnly, kHeldOpen, kReadOnlyAndHeldOpen, kMapped, kAFolder };
// Which step of the copy finds the failure: staging, which changes nothing of the target, or the
// rename over it.
enum class FoundBy { kNothing, kStaging, kRename };

struct CopyCase {
  const char* label;
  ContractSource source;
  ContractFolder folder;
  ContractTarget target;
  std::int32_t number;  // the run-time error; 0 when the copy succeeds
  FoundBy foundBy;
};

inline std::vector<CopyCase> CopyCases() {
  using S = ContractSource;
  using F = ContractFolder;
  using T = ContractTarget;
  using B = FoundBy;
  // A data mapping whose file handle was closed, as a running program maps its libraries, lets a
  // look at the target pass on Wine: only the rename finds it.
  return {
      {"existing target is replaced", S::kPresent, F::kPresent, T::kPlain, 0, B::kNothing},
      {"missing target is created", S::kPresent, F::kPresent, T::kAbsent, 0, B::kNothing},
      {"missing source", S::kMissing, F::kPresent, T::kPlain, 53, B::kStaging},
      {"source in a missing folder", S::kInAMissingFolder, F::kPresent, T::kPlain, 53, B::kStaging},
      {"missing target folder", S::kPresent, F::kMissing, T::kAbsent, 76, B::kStaging},
      {"missing source and target folder", S::kMissing, F::kMissing, T::kAbsent, 53, B::kStaging},
      {"read-only target", S::kPresent, F::kPresent, T::kReadOnly, 75, B::kStaging},
      {"target held open", S::kPresent, F::kPresent, T::kHeldOpen, 70, B::kStaging},
      {"read-only target held open", S::kPresent, F::kPresent, T::kReadOnlyAndHeldOpen, 75, B::kStaging},
      {"mapped target", S::kPresent, F::kPresent, T::kMapped, 70, B::kRename},
      {"folder in the target's place", S::kPresent, F::kPresent, T::kAFolder, 75, B::kStaging},
      {"folder that may not be written", S::kPresent, F::kUnwritable, T::kPlain, 75, B::kStaging},
      {"full disk", S::kLargerThanTheSmallDisk, F::kOnTheSmallDisk, T::kPlain, 61, B::kStaging},
      {"folder as deep as the target's path allows", S::kPresent, F::kAsDeepAsPathsAllow, T::kPlain, 0, B::kNothing},
  };
}

namespace contract_detail {

constexpr char kNew[] = "new library";
constexpr char kOld[] = "old library";

// A programs folder this long leaves room in MAX_PATH (260) for "\\maintexten.dll" and its
// terminating NUL, but not for the copy's longer temporary name beside it. Windows refuses such a
// name unless it is given in the extended-length form; Wine has no such limit, so under Wine the
// case shows only that the copy still works there.
constexpr std::size_t kDeepFolderLength = 240;

// Makes folders under the root, one inside the other, until the innermost path is that long.
inline std::wstring MakeDeepFolder(ContractFileSystem& side, std::wstring path) {
  while (path.size() < kDeepFolderLength) {
    const std::size_t segment = std::clamp<std::size_t>(kDeepFolderLength - path.size() - 1, 1, 100);
    path += L"\\" + std::wstring(segment, L'd');
    side.MakeFolder(path);
  }
  return path;
}

struct Scene {
  std::wstring source;
  std::wstring folder;
  std::wstring target;
};

// Builds the case's media, target folder and target; nothing when this side cannot make that
// folder.
inline std::optional<Scene> Build(ContractFileSystem& side, const CopyCase& row) {
  const std::wstring root = side.NewCaseFolder();
  Scene scene;
  switch (row.folder) {
    case ContractFolder::kPresent:
      scene.folder = root + L"\\programs";
      side.MakeFolder(scene.folder);
      break;
    case ContractFolder::kMissing:
      scene.folder = root + L"\\absent";
      break;
    case ContractFolder::kUnwritable: {
      const auto folder = side.UnwritableFolder();
      if (!folder) return std::nullopt;
      scene.folder = *folder;
      break;
    }
    case ContractFolder::kAsDeepAsPathsAllow:
      scene.folder = MakeDeepFolder(side, root);
      break;
    case ContractFolder::kOnTheSmallDisk: {
      const auto folder = side.FolderOnASmallDisk();
      if (!folder) return std::nullopt;
      scene.folder = *folder;
      break;
    }
  }
  scene.target = scene.folder + L"\\maintexten.dll";

  const std::wstring media = root + L"\\media";
  side.MakeFolder(media);
  scene.source = media + L"\\maintexten.dll";
  switch (row.source) {
    case ContractSource::kPresent:
      side.WriteFile(scene.source, kNew);
      break;
    case ContractSource::kMissing:
      break;
    case ContractSource::kInAMissingFolder:
      scene.source = media + L"\\absent\\maintexten.dll";
      break;
    case ContractSource::kLargerThanTheSmallDisk:
      side.WriteFile(scene.source, std::string(side.FreeBytesOnTheSmallDisk() + 64 * 1024, 'x'));
      break;
  }

  // The unwritable folder comes with its target; every other folder gets one as the case says.
  if (row.folder == ContractFolder::kUnwritable || row.target == ContractTarget::kAbsent) return scene;
  if (row.target == ContractTarget::kAFolder) {
    side.MakeFolder(scene.target);
    return scene;
  }
  side.WriteFile(scene.target, kOld);
  if (row.target == ContractTarget::kReadOnly || row.target == ContractTarget::kReadOnlyAndHeldOpen) {
    side.MakeReadOnly(scene.target);
  }
  return scene;
}

// Another program takes hold of the target, as the case says, until LetGo.
inline void Hold(ContractFileSystem& side, const CopyCase& row, const Scene& scene) {
  if (row.target == ContractTarget::kHeldOpen || row.target == ContractTarget::kReadOnlyAndHeldOpen) {
    side.HoldOpen(scene.target);
  }
  if (row.target == ContractTarget::kMapped) side.Map(scene.target);
}

inline std::optional<platform::RunError> CopyAndCatch(ContractFileSystem& side, const Scene& scene,
                                                      const std::optional<platform::FileFingerprint>& expected) {
  try {
    side.files().CopyFileOver(scene.source, scene.target, expected);
  } catch (const platform::RunError& error) {
    return error;
  }
  return std::nullopt;
}

// What the error that the copy reports must say of itself.
inline std::wstring ExpectedDescription(std::int32_t number, const Scene& scene) {
  return number == platform::error_number::kDamagedFile ? platform::DamagedSourceError(scene.source).description
                                                        : platform::DescribeRunError(number);
}

// Checks what the copy left: on success the new content in the target and nothing else new in its
// folder; on failure the target and its folder as they were, with no temporary file.
inline void ExpectOutcome(ContractFileSystem& side, const Scene& scene, const std::optional<platform::RunError>& error,
                          std::int32_t number, const std::string& newContent, const std::optional<std::string>& before,
                          std::vector<std::wstring> namesBefore) {
  EXPECT_EQ(error ? error->number : 0, number);
  if (error) {
    EXPECT_EQ(error->description, ExpectedDescription(error->number, scene));
  }
  if (number == 0) {
    EXPECT_EQ(side.Content(scene.target), std::optional<std::string>(newContent));
    if (!before) namesBefore.push_back(L"maintexten.dll");
    std::sort(namesBefore.begin(), namesBefore.end());
  } else {
    EXPECT_EQ(side.Content(scene.target), before);
  }
  EXPECT_EQ(side.NamesIn(scene.folder), namesBefore) << "a temporary file left behind, or the target lost";
}

// Sets up each case of the table on the side and runs the check on it, given what the target
// held and the names in its folder before anything was done; gives the labels of the cases that
// this side could not set up.
template <typename Check>
std::vector<std::string> ForEachCopyCase(ContractFileSystem& side, Check check) {
  std::vector<std::string> notRun;
  for (const CopyCase& row : CopyCases()) {
    SCOPED_TRACE(row.label);
    const std::optional<Scene> scene = Build(side, row);
    if (!scene) {
      notRun.push_back(row.label);
      continue;
    }
    check(row, *scene, side.Content(scene->target), side.NamesIn(scene->folder));
  }
  return notRun;
}

}  // namespace contract_detail

// Runs every case against the side. A success leaves the source's content in the target and
// nothing else new in its folder; a failure leaves the target and its folder as they were, with
// no temporary file. Gives the labels of the cases that this side could not set up.
inline std::vector<std::string> ExpectCopyContract(ContractFileSystem& side) {
  using namespace contract_detail;
  return ForEachCopyCase(side, [&](const CopyCase& row, const Scene& scene, const std::optional<std::string>& before,
                                   const std::vector<std::wstring>& namesBefore) {
    Hold(side, row, scene);
    const std::optional<platform::RunError> error = CopyAndCatch(side, scene, std::nullopt);
    side.LetGo();
    ExpectOutcome(side, scene, error, row.number, kNew, before, namesBefore);
  });
}

// A copy that the release vouches for: the media's file as it should be, or damaged in one of the
// ways a download or a disc damages it, or swapped for a file of the same size. A file of another
// size than the listed one is refused before a byte of it is read (a damaged disc may hold hundreds
// of megabytes in its place); one of the listed size is read whole before its digest refuses it.
struct VerifiedCopyCase {
  const char* label;
  std::string sourceContent;  // the release vouches for kNew
  std::int32_t number;
  std::uint64_t bytesRead;
};

inline std::vector<VerifiedCopyCase> VerifiedCopyCases() {
  using contract_detail::kNew;
  const std::uint64_t whole = std::string(kNew).size();
  return {
      {"the file the release vouches for", kNew, 0, whole},
      {"one byte changed", "new librarz", 23, whole},
      {"cut short by a byte", "new librar", 23, 0},
      {"one byte more", "new library!", 23, 0},
      {"padded far past its size", kNew + std::string(1 << 20, 'x'), 23, 0},
      {"the file of another set, of the same size", "new libra86", 23, whole},
      {"empty", "", 23, 0},
  };
}

inline void ExpectVerifiedCopyContract(ContractFileSystem& side) {
  using namespace contract_detail;
  const platform::FileFingerprint vouchedFor = side.FingerprintOf(kNew);
  const CopyCase plain{"", ContractSource::kPresent, ContractFolder::kPresent, ContractTarget::kPlain,
                       0,  FoundBy::kNothing};
  for (const VerifiedCopyCase& row : VerifiedCopyCases()) {
    SCOPED_TRACE(row.label);
    const std::optional<Scene> scene = Build(side, plain);
    ASSERT_TRUE(scene.has_value());
    side.WriteFile(scene->source, row.sourceContent);
    const std::optional<std::string> before = side.Content(scene->target);
    const std::vector<std::wstring> namesBefore = side.NamesIn(scene->folder);

    platform::ReadMeter meter(0);
    try {
      side.files().StageCopy(scene->source, scene->target, vouchedFor, platform::ReadOnlyTarget::kRefused, &meter,
                             platform::NeverStopped());
    } catch (const platform::RunError&) {  // the copy below reports it
    }
    EXPECT_EQ(meter.read(), row.bytesRead) << "bytes read before the copy was refused";

    const std::optional<platform::RunError> error = CopyAndCatch(side, *scene, vouchedFor);
    ExpectOutcome(side, *scene, error, row.number, kNew, before, namesBefore);
  }
}

// A copy's content read, written and checked chunk by chunk (platform::kCopyChunkBytes): sizes on
// both sides of a chunk's end, a read or a write that fails part-way, and a byte damaged where only
// the last chunk's digest can find it. The release vouches for the sound content of each row.
enum class ContentFault { kNone, kReadFailsPartWay, kDiskFillsPartWay, kDamagedLastByte };

struct ContentCopyCase {
  const char* label;
  std::uint64_t size;  // for a disk that fills: beyond the small disk's free bytes
  ContentFault fault;
  std::int32_t number;
};

inline std::vector<ContentCopyCase> ContentCopyCases() {
  using C = ContentFault;
  constexpr std::uint64_t kChunk = platform::kCopyChunkBytes;
  constexpr std::uint64_t kSeveral = 3 * kChunk + 17;
  return {
      {"empty", 0, C::kNone, 0},
      {"one byte", 1, C::kNone, 0},
      {"one chunk", kChunk, C::kNone, 0},
      {"one chunk and a byte", kChunk + 1, C::kNone, 0},
      {"several chunks and a part", kSeveral, C::kNone, 0},
      {"a read that fails part-way", kSeveral, C::kReadFailsPartWay, 57},
      {"a write that fails part-way: the disk fills", 2 * kChunk, C::kDiskFillsPartWay, 61},
      {"a damaged byte in the last chunk", kSeveral, C::kDamagedLastByte, 23},
  };
}

namespace contract_detail {

// Bytes that differ from chunk to chunk, so that a chunk written twice or out of place shows.
inline std::string PatternOf(std::uint64_t size) {
  std::string bytes(size, '\0');
  for (std::uint64_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
  return bytes;
}

// Where the read of a row that fails part-way fails: at the start of its third chunk.
constexpr std::uint64_t kFailingReadOffset = 2 * platform::kCopyChunkBytes;

// How a file's bytes differ from those expected, short enough to print: "" when they do not.
inline std::string DifferenceOf(const std::optional<std::string>& actual, const std::string& expected) {
  if (!actual) return "no file";
  const auto differ = std::mismatch(actual->begin(), actual->end(), expected.begin(), expected.end());
  if (differ.first == actual->end() && differ.second == expected.end()) return "";
  return std::to_string(actual->size()) + " bytes where " + std::to_string(expected.size()) +
         " were expected, the first difference at " + std::to_string(differ.first - actual->begin());
}

}  // namespace contract_detail

// Runs every row as a verified copy in both steps, with a meter. A success leaves the source's
// bytes in the target, counted once each; a failure leaves the target and its folder as they
// were, and a read that fails has counted what came before it and nothing after. Gives the labels
// of the rows that this side could not set up.
inline std::vector<std::string> ExpectContentCopyContract(ContractFileSystem& side) {
  using namespace contract_detail;
  std::vector<std::string> notRun;
  for (const ContentCopyCase& row : ContentCopyCases()) {
    SCOPED_TRACE(row.label);
    const bool fills = row.fault == ContentFault::kDiskFillsPartWay;
    const CopyCase place{row.label,
                         ContractSource::kPresent,
                         fills ? ContractFolder::kOnTheSmallDisk : ContractFolder::kPresent,
                         ContractTarget::kPlain,
                         0,
                         FoundBy::kNothing};
    const std::optional<Scene> scene = Build(side, place);
    if (!scene) {
      notRun.push_back(row.label);
      continue;
    }
    const std::string sound = PatternOf(fills ? side.FreeBytesOnTheSmallDisk() + row.size : row.size);
    std::string source = sound;
    if (row.fault == ContentFault::kDamagedLastByte) source.back() = static_cast<char>(source.back() ^ 0x20);
    side.WriteFile(scene->source, source);
    if (row.fault == ContentFault::kReadFailsPartWay) side.FailReadsFrom(scene->source, kFailingReadOffset);
    const std::optional<std::string> before = side.Content(scene->target);
    const std::vector<std::wstring> namesBefore = side.NamesIn(scene->folder);

    platform::ReadMeter meter(sound.size());
    std::optional<platform::RunError> error;
    try {
      const std::unique_ptr<platform::StagedCopy> staged =
          side.files().StageCopy(scene->source, scene->target, side.FingerprintOf(sound),
                                 platform::ReadOnlyTarget::kRefused, &meter, platform::NeverStopped());
      staged->ReplaceTarget();
      staged->FlushReplacement();
    } catch (const platform::RunError& caught) {
      error = caught;
    }
    side.LetGo();
    EXPECT_EQ(error ? error->number : 0, row.number);
    if (error) {
      EXPECT_EQ(error->description, ExpectedDescription(error->number, *scene));
    }
    if (row.number == 0) {
      EXPECT_EQ(DifferenceOf(side.Content(scene->target), sound), "");
      EXPECT_EQ(meter.read(), sound.size()) << "bytes read, as the meter counted them";
    } else {
      EXPECT_EQ(DifferenceOf(side.Content(scene->target), before.value_or("")), "") << "the target changed";
    }
    EXPECT_EQ(side.NamesIn(scene->folder), namesBefore) << "a temporary file left behind, or the target lost";
    if (row.fault == ContentFault::kReadFailsPartWay) {
      EXPECT_EQ(meter.read(), kFailingReadOffset) << "bytes read before the failing read";
    }
  }
  return notRun;
}

// The first step of every case alone: a failure that staging finds leaves the target and its
// folder as they were; a staged copy leaves the target as it was too, with one temporary file of
// the installer's beside it, which goes with the staged copy. Gives the labels of the cases that
// this side could not set up.
inline std::vector<std::string> ExpectStagingContract(ContractFileSystem& side) {
  using namespace contract_detail;
  return ForEachCopyCase(side, [&](const CopyCase& row, const Scene& scene, const std::optional<std::string>& before,
                                   const std::vector<std::wstring>& namesBefore) {
    Hold(side, row, scene);
    std::optional<platform::RunError> error;
    try {
      const std::unique_ptr<platform::StagedCopy> staged =
          side.files().StageCopy(scene.source, scene.target, std::nullopt, platform::ReadOnlyTarget::kRefused, nullptr,
                                 platform::NeverStopped());
      EXPECT_EQ(side.Content(scene.target), before) << "staging changed the target";
      EXPECT_EQ(side.NamesIn(scene.folder).size(), namesBefore.size() + 1) << "no temporary file beside the target";
    } catch (const platform::RunError& caught) {
      error = caught;
    }
    side.LetGo();
    EXPECT_EQ(error ? error->number : 0, row.foundBy == FoundBy::kStaging ? row.number : 0);
    EXPECT_EQ(side.Content(scene.target), before);
    EXPECT_EQ(side.NamesIn(scene.folder), namesBefore) << "a temporary file left behind";
  });
}

// The trial's libraries are read-only until their attributes are cleared, just before the renames:
// staged for such a replace, a read-only target is no failure, but a program that holds it is.
inline void ExpectReadOnlyTargetClearedBeforeReplaceContract(ContractFileSystem& side) {
  using namespace contract_detail;
  using T = ContractTarget;
  struct Row {
    const char* label;
    ContractTarget target;
    std::int32_t stagingNumber;
  };
  const Row rows[] = {
      {"read-only target", T::kReadOnly, 0},
      {"plain target", T::kPlain, 0},
      {"read-only target held open", T::kReadOnlyAndHeldOpen, 70},
      {"folder in the target's place", T::kAFolder, 75},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const CopyCase copy{row.label, ContractSource::kPresent, ContractFolder::kPresent, row.target,
                        0,         FoundBy::kNothing};
    const std::optional<Scene> scene = Build(side, copy);
    ASSERT_TRUE(scene.has_value());
    const std::optional<std::string> before = side.Content(scene->target);
    const std::vector<std::wstring> namesBefore = side.NamesIn(scene->folder);
    Hold(side, copy, *scene);
    std::optional<platform::RunError> error;
    try {
      const std::unique_ptr<platform::StagedCopy> staged =
          side.files().StageCopy(scene->source, scene->target, std::nullopt,
                                 platform::ReadOnlyTarget::kClearedBeforeReplace, nullptr, platform::NeverStopped());
      side.LetGo();
      side.files().SetAttributesNormal(scene->target);
      staged->ReplaceTarget();
      staged->FlushReplacement();
    } catch (const platform::RunError& caught) {
      error = caught;
    }
    side.LetGo();
    EXPECT_EQ(error ? error->number : 0, row.stagingNumber);
    EXPECT_EQ(side.Content(scene->target), row.stagingNumber == 0 ? std::optional<std::string>(kNew) : before);
    EXPECT_EQ(side.NamesIn(scene->folder), namesBefore) << "a temporary file left behind";
  }
}

// What a source holds, as the installation counts it before the first read: the taskbar's progress
// is the bytes read of that sum. A file that is not there counts nothing; its copy reports why.
inline void ExpectSizeOfContract(ContractFileSystem& side) {
  const std::wstring root = side.NewCaseFolder();
  struct Row {
    const char* label;
    std::wstring path;
    std::optional<std::string> content;  // nothing: the file is not made
    std::optional<std::uint64_t> size;
  };
  const Row rows[] = {
      {"a library", root + L"\\maintexten.dll", std::string(70000, 'x'), 70000},
      {"an empty file", root + L"\\merako.chm", std::string(), 0},
      {"a missing file", root + L"\\mediatext.dll", std::nullopt, std::nullopt},
      {"a file in a missing folder", root + L"\\absent\\maintexten.dll", std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    if (row.content) side.WriteFile(row.path, *row.content);
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(side.files().SizeOf(row.path), row.size);
  }
}

}  // namespace testing_support
