#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/services.h"

namespace install {

// The files that a release vouches for: the SHA-256 digest and size of every file under dll on its
// media, as the executable carries them. Its text has one line per file, "SHA256 SIZE PATH" and LF,
// the digest in 64 lower-case hex digits, the size in decimal, the path relative to the media root
// with "/" between its parts ("dll/810/MainTextEN.dll").
class ReleaseList {
 public:
  // The list that the text holds; nothing when any line of it is malformed, a path is named twice
  // (in any letter case) or the text names no file at all.
  static std::optional<ReleaseList> Parse(const std::string& text);

  // The fingerprint of the file at a path under the source root, written as the copy plans write
  // it ("\dll\810\MainTextEN.dll"), in any letter case, as the media's file system finds it;
  // nothing when the list does not name it.
  std::optional<platform::FileFingerprint> Find(const std::wstring& pathUnderSourceRoot) const;

 private:
  const platform::FileFingerprint* FindListed(const std::string& path) const;

  // A release lists a dozen files: a search through them costs nothing next to a copy.
  std::vector<std::pair<std::string, platform::FileFingerprint>> files_;
};

}  // namespace install
