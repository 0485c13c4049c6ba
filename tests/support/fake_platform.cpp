#include "tests/support/fake_platform.h"

#include <cwctype>

#include "platform/run_error.h"

namespace testing_support {

int FakeMessages::ShowMessage(const std::wstring& text, unsigned flags, const std::optional<std::wstring>& caption) {
  shown_.push_back({text, flags, caption.value_or(appTitle_)});
  return answer;
}

std::wstring FakeFileSystem::Folded(const std::wstring& path) {
  std::wstring folded = path;
  for (auto& c : folded) c = static_cast<wchar_t>(std::towlower(c));
  return folded;
}

std::wstring FakeFileSystem::FolderOf(const std::wstring& path) {
  const auto slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

void FakeFileSystem::AddFolder(const std::wstring& path) { folders_.insert(Folded(path)); }

void FakeFileSystem::AddFile(const std::wstring& path, std::string content, bool readOnly) {
  AddFolder(FolderOf(path));
  File file;
  file.content = std::move(content);
  file.readOnly = readOnly;
  files_[Folded(path)] = file;
}

FakeFileSystem::File* FakeFileSystem::Find(const std::wstring& path) {
  const auto found = files_.find(Folded(path));
  return found == files_.end() ? nullptr : &found->second;
}

bool FakeFileSystem::Exists(const std::wstring& path) const { return files_.count(Folded(path)) == 1; }

void FakeFileSystem::CopyFileOver(const std::wstring& source, const std::wstring& target) {
  namespace error_number = platform::error_number;
  log_.push_back(L"copy " + source + L" > " + target);
  const File* from = Find(source);
  if (from == nullptr) throw platform::MakeRunError(error_number::kFileNotFound);
  if (folders_.count(Folded(FolderOf(target))) == 0) throw platform::MakeRunError(error_number::kPathNotFound);
  if (File* to = Find(target)) {
    if (to->heldOpen) throw platform::MakeRunError(error_number::kFileInUse);
    if (to->readOnly) throw platform::MakeRunError(error_number::kAccessError);
  }
  File copy;
  copy.content = from->content;
  files_[Folded(target)] = copy;
}

void FakeFileSystem::SetAttributesNormal(const std::wstring& path) {
  namespace error_number = platform::error_number;
  log_.push_back(L"attributes " + path);
  if (folders_.count(Folded(FolderOf(path))) == 0) throw platform::MakeRunError(error_number::kPathNotFound);
  File* file = Find(path);
  if (file == nullptr) throw platform::MakeRunError(error_number::kFileNotFound);
  file->readOnly = false;
  file->hidden = false;
}

}  // namespace testing_support
