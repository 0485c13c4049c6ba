#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/handles_win.h"

namespace platform {

// SHA-256 through the system's CryptoAPI (the RSA and AES provider, which Windows XP has since
// SP3): the installer carries no digest code of its own. Throws RunError when the system refuses.
class Sha256 {
 public:
  Sha256();
  void Add(const void* data, std::size_t length);
  // The digest of everything added so far; nothing may be added afterwards.
  std::array<std::uint8_t, 32> Finish();

 private:
  CryptProvider provider_;
  CryptHash hash_;
};

}  // namespace platform
