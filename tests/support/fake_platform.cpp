#include "tests/support/fake_platform.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <new>

#include "platform/run_error.h"

namespace testing_support {

int FakeMessages::ShowMessage(const std::wstring& text, unsigned flags, const std::optional<std::wstring>& caption) {
  if (showsOutOfMemory > 0) {
    --showsOutOfMemory;
    throw std::bad_alloc();
  }
  shown_.push_back({text, flags, caption.value_or(appTitle_)});
  return answer;
}

void FakeMessages::ShowFixedMessage(const wchar_t* text) noexcept { shown_.push_back({text, 0, appTitle_}); }

std::wstring FakeFileSystem::Folded(const std::wstring& path) {
  std::wstring folded = path;
  for (auto& c : folded) c = static_cast<wchar_t>(std::towlower(c));
  return folded;
}

std::wstring FakeFileSystem::FolderOf(const std::wstring& path) {
  const auto slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring FakeFileSystem::NameOf(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

void FakeFileSystem::AddFolder(const std::wstring& path) { folders_.try_emplace(Folded(path)); }

void FakeFileSystem::MakeUnwritable(const std::wstring& folder) { folders_[Folded(folder)].writable = false; }

void FakeFileSystem::SetFreeSpace(const std::wstring& folder, std::size_t bytes) {
  folders_[Folded(folder)].freeBytes = bytes;
}

void FakeFileSystem::AddFile(const std::wstring& path, std::string content, bool readOnly) {
  AddFolder(FolderOf(path));
  File file;
  file.spelling = path;
  file.content = std::move(content);
  file.readOnly = readOnly;
  files_[Folded(path)] = file;
}

FakeFileSystem::File* FakeFileSystem::Find(const std::wstring& path) {
  const auto found = files_.find(Folded(path));
  return found == files_.end() ? nullptr : &found->second;
}

std::vector<std::pair<std::wstring, std::string>> FakeFileSystem::FilesUnder(const std::wstring& folder) const {
  const std::wstring prefix = Folded(folder) + L"\\";
  std::vector<std::pair<std::wstring, std::string>> found;
  for (const auto& entry : files_) {
    if (entry.first.rfind(prefix, 0) != 0) continue;
    std::wstring below = entry.second.spelling.substr(prefix.size());
    std::replace(below.begin(), below.end(), L'\\', L'/');
    found.emplace_back(below, entry.second.content);
  }
  std::sort(found.begin(), found.end());
  return found;
}

bool FakeFileSystem::Exists(const std::wstring& path) const { return files_.count(Folded(path)) == 1; }

std::vector<std::wstring> FakeFileSystem::NamesIn(const std::wstring& folder) const {
  const std::wstring folded = Folded(folder);
  std::vector<std::wstring> names;
  for (const auto& entry : folders_) {
    if (FolderOf(entry.first) == folded) names.push_back(NameOf(entry.first));
  }
  for (const auto& entry : files_) {
    if (FolderOf(entry.first) == folded) names.push_back(NameOf(entry.first));
  }
  std::sort(names.begin(), names.end());
  return names;
}

platform::FileFingerprint FakeFileSystem::FingerprintOf(const std::string& content) {
  // Four FNV-1a lanes, each seeded differently, over every byte.
  platform::FileFingerprint fingerprint{{}, content.size()};
  for (std::size_t lane = 0; lane < 4; ++lane) {
    std::uint64_t hash = 14695981039346656037ull ^ lane;
    for (const char byte : content) hash = (hash ^ static_cast<std::uint8_t>(byte)) * 1099511628211ull;
    for (std::size_t i = 0; i < 8; ++i) fingerprint.sha256[lane * 8 + i] = static_cast<std::uint8_t>(hash >> (8 * i));
  }
  return fingerprint;
}

// The copy staged beside its target as the real copy stages it: a temporary file in the target's
// folder, shown among the folder's names, removed unless it replaced the target.
class FakeFileSystem::Staged : public platform::StagedCopy {
 public:
  Staged(FakeFileSystem& files, std::wstring temporary, std::wstring target)
      : files_(files), temporary_(std::move(temporary)), target_(std::move(target)) {}
  ~Staged() override {
    if (!replaced_) files_.files_.erase(Folded(temporary_));
  }

  void ReplaceTarget() override {
    namespace error_number = platform::error_number;
    files_.log_.push_back(L"replace " + target_);
    if (files_.beforeReplace) files_.beforeReplace(target_);
    files_.ThrowIfTargetIsRefused(target_, platform::ReadOnlyTarget::kRefused);
    const File* existing = files_.Find(target_);
    if (existing != nullptr && existing->mapped) throw platform::MakeRunError(error_number::kFileInUse);
    // A replaced file keeps the spelling it has, as the real copy keeps it.
    File copy;
    copy.spelling = existing != nullptr ? existing->spelling : target_;
    copy.content = files_.Find(temporary_)->content;
    files_.files_.erase(Folded(temporary_));
    files_.files_[Folded(target_)] = copy;
    replaced_ = true;
  }

  void FlushReplacement() override {
    if (files_.failingFlush && Folded(files_.failingFlush->first) == Folded(target_)) {
      throw platform::MakeRunError(files_.failingFlush->second);
    }
  }

 private:
  FakeFileSystem& files_;
  std::wstring temporary_;
  std::wstring target_;
  bool replaced_ = false;
};

std::size_t FakeFileSystem::TemporaryBytesIn(const std::wstring& folder) const {
  std::size_t bytes = 0;
  for (const auto& entry : files_) {
    if (FolderOf(entry.first) == folder && NameOf(entry.first).rfind(L"~merako8-cestina-", 0) == 0) {
      bytes += entry.second.content.size();
    }
  }
  return bytes;
}

// What a look at the target finds: a folder in its place or a refused read-only file (75), a
// program that holds it open (70). A mapping of it is found by the rename alone.
void FakeFileSystem::ThrowIfTargetIsRefused(const std::wstring& target, platform::ReadOnlyTarget readOnly) {
  namespace error_number = platform::error_number;
  if (folders_.count(Folded(target)) == 1) throw platform::MakeRunError(error_number::kAccessError);
  const File* to = Find(target);
  if (to == nullptr) return;
  if (to->readOnly && readOnly == platform::ReadOnlyTarget::kRefused) {
    throw platform::MakeRunError(error_number::kAccessError);
  }
  if (to->heldOpen) throw platform::MakeRunError(error_number::kFileInUse);
}

// The checks come in the order of the real copy's steps: open the source, create the temporary
// file in the target's folder, write it, then look at the target (its own read-only attribute
// before another program's hold on it).
std::unique_ptr<platform::StagedCopy> FakeFileSystem::StageCopy(
    const std::wstring& source, const std::wstring& target, const std::optional<platform::FileFingerprint>& expected,
    platform::ReadOnlyTarget readOnly, platform::ReadMeter* meter, const platform::JobStop& stop) {
  namespace error_number = platform::error_number;
  if (whileReading) whileReading(source);
  // The workers' threads have no mutex in one of the run-time's thread models; a spin will do here.
  while (staging_.flag.test_and_set(std::memory_order_acquire)) {
  }
  struct Unlock {
    std::atomic_flag& flag;
    ~Unlock() { flag.clear(std::memory_order_release); }
  } unlock{staging_.flag};
  log_.push_back(L"copy " + source + L" > " + target);
  const File* from = Find(source);
  if (from == nullptr) throw platform::MakeRunError(error_number::kFileNotFound);
  // A size other than the listed one is found before the temporary file is made and a byte is read.
  if (expected && from->content.size() != expected->size) throw platform::DamagedSourceError(source);
  const std::wstring folderName = Folded(FolderOf(target));
  const auto folder = folders_.find(folderName);
  if (folder == folders_.end()) throw platform::MakeRunError(error_number::kPathNotFound);
  if (!folder->second.writable) throw platform::MakeRunError(error_number::kAccessError);
  if (failingRead && Folded(failingRead->source) == Folded(source) && failingRead->offset < from->content.size()) {
    if (meter != nullptr) meter->Read(failingRead->offset);
    throw platform::MakeRunError(failingRead->number);
  }
  // Every staged file of the plan lies beside the old ones until the renames.
  if (folder->second.freeBytes && TemporaryBytesIn(folderName) + from->content.size() > *folder->second.freeBytes) {
    throw platform::MakeRunError(error_number::kDiskFull);
  }
  stop.ThrowIfStopped();
  if (meter != nullptr) meter->Read(from->content.size());
  if (expected && !(FingerprintOf(from->content) == *expected)) throw platform::DamagedSourceError(source);
  ThrowIfTargetIsRefused(target, readOnly);
  wchar_t unique[9];
  std::swprintf(unique, 9, L"%08X", ++temporaries_);
  const std::wstring temporary = FolderOf(target) + L"\\~merako8-cestina-" + unique + L".tmp";
  File staged;
  staged.spelling = temporary;
  staged.content = from->content;
  files_[Folded(temporary)] = staged;
  return std::make_unique<Staged>(*this, temporary, target);
}

std::optional<std::uint64_t> FakeFileSystem::SizeOf(const std::wstring& path) {
  const File* file = Find(path);
  if (file == nullptr) return std::nullopt;
  return file->content.size();
}

// The file at the path, or the error that an attribute call meets: 76 without its folder, 53 without it.
FakeFileSystem::File& FakeFileSystem::ExistingFile(const std::wstring& path) {
  namespace error_number = platform::error_number;
  if (folders_.count(Folded(FolderOf(path))) == 0) throw platform::MakeRunError(error_number::kPathNotFound);
  File* file = Find(path);
  if (file == nullptr) throw platform::MakeRunError(error_number::kFileNotFound);
  return *file;
}

void FakeFileSystem::CheckFileExists(const std::wstring& path) { ExistingFile(path); }

void FakeFileSystem::SetAttributesNormal(const std::wstring& path) {
  log_.push_back(L"attributes " + path);
  File& file = ExistingFile(path);
  file.readOnly = false;
  file.hidden = false;
}

void FakeFileSystem::SetAttributesReadOnlyHidden(const std::wstring& path) {
  log_.push_back(L"read-only hidden " + path);
  File& file = ExistingFile(path);
  file.readOnly = true;
  file.hidden = true;
}

}  // namespace testing_support
