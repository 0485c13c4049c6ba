#include "install/release_list.h"

#include <limits>

namespace install {
namespace {

constexpr std::size_t kDigestHexDigits = 64;
constexpr char kMediaFolder[] = "dll/";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // upper case too: the list is written one way only
}

std::optional<std::array<std::uint8_t, 32>> ParseDigest(const std::string& hex) {
  if (hex.size() != kDigestHexDigits) return std::nullopt;
  std::array<std::uint8_t, 32> digest{};
  for (std::size_t i = 0; i < digest.size(); ++i) {
    const int high = HexValue(hex[2 * i]);
    const int low = HexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    digest[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return digest;
}

// Plain decimal digits without a leading zero, within 64 bits.
std::optional<std::uint64_t> ParseSize(const std::string& digits) {
  if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  std::uint64_t size = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (size > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    size = size * 10 + digit;
  }
  return size;
}

// A path of printable ASCII (spaces included) under dll, with no empty, "." or ".." part and no
// backslash.
bool IsMediaPath(const std::string& path) {
  if (path.compare(0, sizeof kMediaFolder - 1, kMediaFolder) != 0) return false;
  for (const char c : path) {
    if (c < ' ' || c > '~' || c == '\\') return false;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find('/', start);
    const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// "\dll\810\MainTextEN.dll" as the list writes it: "dll/810/MainTextEN.dll".
std::string ListPathOf(const std::wstring& pathUnderSourceRoot) {
  const std::size_t first = !pathUnderSourceRoot.empty() && pathUnderSourceRoot[0] == L'\\' ? 1 : 0;
  std::string path;
  for (std::size_t i = first; i < pathUnderSourceRoot.size(); ++i) {
    const wchar_t c = pathUnderSourceRoot[i];
    if (c > L'~') return std::string();  // no file of the list has such a name
    path += c == L'\\' ? '/' : static_cast<char>(c);
  }
  return path;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// File names on the media are compared as Windows compares them: without regard to letter case.
bool SameFileName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<ReleaseList> ReleaseList::Parse(const std::string& text) {
  ReleaseList list;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) return std::nullopt;  // the last line lacks its LF
    const std::string line = text.substr(start, end - start);
    start = end + 1;

    const std::size_t firstSpace = line.find(' ');
    const std::size_t secondSpace = firstSpace == std::string::npos ? firstSpace : line.find(' ', firstSpace + 1);
    if (secondSpace == std::string::npos) return std::nullopt;
    const auto digest = ParseDigest(line.substr(0, firstSpace));
    const auto size = ParseSize(line.substr(firstSpace + 1, secondSpace - firstSpace - 1));
    const std::string path = line.substr(secondSpace + 1);
    if (!digest || !size || !IsMediaPath(path)) return std::nullopt;
    if (list.FindListed(path) != nullptr) return std::nullopt;
    list.files_.emplace_back(path, platform::FileFingerprint{*digest, *size});
  }
  if (list.files_.empty()) return std::nullopt;
  return list;
}

const platform::FileFingerprint* ReleaseList::FindListed(const std::string& path) const {
  for (const auto& file : files_) {
    if (SameFileName(file.first, path)) return &file.second;
  }
  return nullptr;
}

std::optional<platform::FileFingerprint> ReleaseList::Find(const std::wstring& pathUnderSourceRoot) const {
  const platform::FileFingerprint* found = FindListed(ListPathOf(pathUnderSourceRoot));
  if (found == nullptr) return std::nullopt;
  return *found;
}

}  // namespace install
