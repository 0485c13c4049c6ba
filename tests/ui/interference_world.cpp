/*
 * Sets up the disk state for one scheduled run and afterwards compares it with what was there
 * before. The World constructor builds everything in order: host, media, expected contents,
 * damaged source, slow media, read-only targets and lastly the holder. The contents read from the
 * media at that point are what IsNew and Targets later compare the host's files with. The
 * temporary file searches use no World state, so they can run at any time.
 */
#include "tests/ui/interference_world.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace interference {
namespace {

namespace fs = std::filesystem;
using platform::FileHandle;
using platform::KernelObject;
using ui_test::HostState;
using ui_test::kMainPath;
using ui_test::ReadWholeFile;

constexpr wchar_t kTemporaryPattern[] = L"\\~merako8-cestina-*.tmp";
constexpr wchar_t kReleaseMediaCopy[] = L"C:\\ui-tests\\release-media";

// Neither copy may overwrite, so both throw if the files are already there: the destination must
// hold no earlier copy.
void CopyMedia(const std::wstring& from, const std::wstring& to, const std::wstring& installerName) {
  fs::create_directories(to);
  fs::copy(fs::path(from) / L"dll", fs::path(to) / L"dll", fs::copy_options::recursive);
  fs::copy_file(fs::path(from) / installerName, fs::path(to) / installerName);
}

// Inverts the byte at size / 2, index 2 of 5 for instance, so the content always differs while the
// size stays the same. The attributes are cleared first because a read-only file cannot be opened
// for writing. An empty file stays as it is.
void ChangeMiddleByte(const std::wstring& path) {
  std::string content = ReadWholeFile(path);
  if (content.empty()) return;
  content[content.size() / 2] = static_cast<char>(content[content.size() / 2] ^ 0xFF);
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::ofstream(fs::path(path), std::ios::binary | std::ios::trunc) << content;
}

std::wstring FileName(const std::wstring& path) { return fs::path(path).filename().wstring(); }

}  // namespace

std::vector<Temporary> TemporaryFilesIn(const std::wstring& folder) {
  std::vector<Temporary> found;
  WIN32_FIND_DATAW entry;
  const platform::FindHandle search(FindFirstFileW((folder + kTemporaryPattern).c_str(), &entry));
  if (!search) return found;
  do {
    found.push_back(
        {folder + L"\\" + entry.cFileName, (static_cast<ULONGLONG>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow});
  } while (FindNextFileW(search.get(), &entry));
  return found;
}

std::vector<std::wstring> TemporaryNamesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  for (const Temporary& file : TemporaryFilesIn(folder)) names.push_back(FileName(file.path));
  return names;
}

TargetHolder::TargetHolder(const std::wstring& path, bool mapped) {
  if (!mapped) {
    // Share mode 0 makes every later open of the target for reading or writing fail until LetGo,
    // including those from this process.
    file_ = platform::FileHandle(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    return;
  }
  // The handle closes when the constructor returns, and the view alone then keeps the file mapped.
  // An empty file cannot be mapped, so holds() is false for it.
  const platform::FileHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
  mapping_ = platform::KernelObject(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (mapping_) view_ = MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, 0);
}

// May run twice, by World::LetGo and again by the destructor: clearing view_ keeps the second call
// from unmapping again.
void TargetHolder::LetGo() {
  file_.Reset();
  if (view_ != nullptr) UnmapViewOfFile(view_);
  view_ = nullptr;
  mapping_.Reset();
}

World::World(const Schedule& schedule, const Setup& setup) : plan_(schedule.set().plan), host_(setup.installer) {
  ui_test::HostValues values;
  values.appName = schedule.host->appName;
  values.updateVersion = schedule.host->updateVersion;
  host_.Register(values);
  mediaRoot_ = fs::path(host_.installerCopy()).parent_path().wstring();
  installer_ = host_.installerCopy();
  if (schedule.releaseMedia) {
    const std::wstring name = FileName(setup.installer);
    CopyMedia(setup.releaseMedia, kReleaseMediaCopy, name);
    mediaRoot_ = kReleaseMediaCopy;
    installer_ = mediaRoot_ + L"\\" + name;
  }
  // Read before a source is changed and before the root moves to the slow media, so these are the
  // intact bytes.
  for (const install::CopyStep& step : plan_) newContent_.push_back(ReadWholeFile(mediaRoot_ + step.source));
  if (const std::optional<std::size_t> changed = schedule.changedStep()) {
    ChangeMiddleByte(mediaRoot_ + plan_[*changed].source);
  }
  cleanRunInstaller_ = installer_;
  if (schedule.stall) {
    // The seed's own slow media, whose pipe the script made: the run reads them, the clean run not.
    mediaRoot_ = setup.slowMedia + L"\\" + std::to_wstring(schedule.seed);
    installer_ = host_.MediaAround(mediaRoot_);
  }
  if (schedule.host->readOnlyLibraries) {
    for (const wchar_t* target : install::TrialAttributeTargets()) {
      ui_test::MakeReadOnly(std::wstring(kMainPath) + target);
    }
  }
  if (schedule.hold.kind != HoldKind::kNone) holder_.emplace(Target(schedule.heldStep()), schedule.hold.mapped());
}

std::wstring World::Target(std::size_t step) const { return std::wstring(kMainPath) + plan_[step].target; }

// An open holder refuses this read of its own target, so let go before judging that one.
bool World::IsNew(std::size_t step) const { return ReadWholeFile(Target(step)) == newContent_[step]; }

bool World::OrderStalledBytes(int seconds) const {
  return ui_test::OrderDelivery(mediaRoot_, seconds, newContent_.front());
}

void World::LetGo() {
  if (holder_) holder_->LetGo();
}

std::vector<TargetSeen> World::Targets() const {
  std::vector<TargetSeen> targets;
  for (std::size_t step = 0; step < plan_.size(); ++step) {
    const std::string content = ReadWholeFile(Target(step));
    // Both flags are false for content that is neither old nor new, such as a partly written file;
    // the size helps to tell which.
    targets.push_back({Target(step), content == newContent_[step],
                       content == HostState::EnglishContent(FileName(Target(step))), content.size()});
  }
  return targets;
}

std::vector<std::wstring> World::ChangedOutsidePlan() const {
  std::vector<std::wstring> changed;
  for (const std::wstring& name : ui_test::kHostFiles) {
    // Compares file names only, without folders and with case significant.
    const bool inPlan = std::any_of(plan_.begin(), plan_.end(),
                                    [&](const install::CopyStep& step) { return FileName(step.target) == name; });
    if (!inPlan && ReadWholeFile(host_.HostFile(name)) != HostState::EnglishContent(name)) changed.push_back(name);
  }
  return changed;
}

}  // namespace interference
