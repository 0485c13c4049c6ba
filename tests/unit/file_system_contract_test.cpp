#include <gtest/gtest.h>

#include "tests/support/fake_platform.h"
#include "tests/support/file_system_contract.h"

namespace {

using testing_support::FakeFileSystem;

// The double as the contract sets it up: every case in a folder of its own on drive C:, the
// unwritable folder and the small disk on drives of their own.
class FakeContractSide : public testing_support::ContractFileSystem {
 public:
  platform::FileSystem& files() override { return files_; }

  std::wstring NewCaseFolder() override {
    const std::wstring folder = L"C:\\case" + std::to_wstring(++cases_);
    files_.AddFolder(folder);
    return folder;
  }
  void MakeFolder(const std::wstring& path) override { files_.AddFolder(path); }
  void WriteFile(const std::wstring& path, const std::string& content) override { files_.AddFile(path, content); }
  void MakeReadOnly(const std::wstring& path) override { files_.Find(path)->readOnly = true; }
  void HoldOpen(const std::wstring& path) override {
    files_.Find(path)->heldOpen = true;
    held_.push_back(path);
  }
  void Map(const std::wstring& path) override {
    files_.Find(path)->mapped = true;
    held_.push_back(path);
  }
  void LetGo() override {
    for (const std::wstring& path : held_) {
      files_.Find(path)->heldOpen = false;
      files_.Find(path)->mapped = false;
    }
    held_.clear();
    files_.failingRead.reset();
  }

  std::optional<std::wstring> UnwritableFolder() override {
    const std::wstring folder = L"R:\\programs";
    files_.AddFile(folder + L"\\maintexten.dll", "locked library");
    files_.MakeUnwritable(folder);
    return folder;
  }
  std::optional<std::wstring> FolderOnASmallDisk() override {
    const std::wstring folder = L"X:\\programs" + std::to_wstring(cases_);
    files_.AddFolder(folder);
    files_.SetFreeSpace(folder, kSmallDiskBytes);
    return folder;
  }
  std::uint64_t FreeBytesOnTheSmallDisk() override { return kSmallDiskBytes; }
  void FailReadsFrom(const std::wstring& source, std::uint64_t offset) override {
    files_.failingRead = FakeFileSystem::FailingRead{source, offset, platform::error_number::kDeviceIo};
  }

  std::optional<std::string> Content(const std::wstring& path) override {
    // A missing file gives nothing, which differs from the empty string of an empty file.
    const FakeFileSystem::File* file = files_.Find(path);
    return file == nullptr ? std::nullopt : std::optional<std::string>(file->content);
  }
  std::vector<std::wstring> NamesIn(const std::wstring& folder) override { return files_.NamesIn(folder); }
  platform::FileFingerprint FingerprintOf(const std::string& content) override {
    return FakeFileSystem::FingerprintOf(content);
  }

 private:
  static constexpr std::size_t kSmallDiskBytes = 4096;

  FakeFileSystem files_;
  int cases_ = 0;
  std::vector<std::wstring> held_;
};

// The same table of copies runs against the real copy under Wine, so the double that the
// installation's tests rely on cannot drift from it.
TEST(FakeFileSystemContract, CopiesAndFailsLikeTheRealCopy) {
  FakeContractSide side;
  // The contract returns the names of the cases that it left out; the double must run them all.
  EXPECT_EQ(testing_support::ExpectCopyContract(side), std::vector<std::string>{}) << "cases not run";
}

TEST(FakeFileSystemContract, StagesAndFailsBeforeAnyChangeLikeTheRealCopy) {
  // Both contracts share this side, so the second one starts with the files and the case count
  // that the first one left.
  FakeContractSide side;
  EXPECT_EQ(testing_support::ExpectStagingContract(side), std::vector<std::string>{}) << "cases not run";
  testing_support::ExpectReadOnlyTargetClearedBeforeReplaceContract(side);
}

TEST(FakeFileSystemContract, RefusesWhatTheReleaseDoesNotVouchForLikeTheRealCopy) {
  FakeContractSide side;
  testing_support::ExpectVerifiedCopyContract(side);
}

TEST(FakeFileSystemContract, CopiesContentChunkByChunkLikeTheRealCopy) {
  FakeContractSide side;
  EXPECT_EQ(testing_support::ExpectContentCopyContract(side), std::vector<std::string>{}) << "cases not run";
}

TEST(FakeFileSystemContract, TellsTheSizeOfASourceLikeTheRealFileSystem) {
  FakeContractSide side;
  testing_support::ExpectSizeOfContract(side);
}

}  // namespace
