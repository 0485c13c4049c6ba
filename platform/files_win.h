#pragma once

#include "platform/services.h"

namespace platform {

// File operations on the real file system. A copy replaces its target atomically and never leaves
// the target read-only or a temporary file behind.
class Win32FileSystem : public FileSystem {
 public:
  void CopyFileOver(const std::wstring& source, const std::wstring& target,
                    const std::optional<FileFingerprint>& expected) override;
  void SetAttributesNormal(const std::wstring& path) override;
};

}  // namespace platform
