#include "platform/sha256_win.h"

#include <algorithm>
#include <limits>

#include "platform/run_error_win.h"
#include "platform/system_library_win.h"

namespace platform {
namespace {

[[noreturn]] void ThrowLastError() { throw RunErrorFromWin32(GetLastError()); }

// The AES provider, which advapi32 loads for the first context by the image path that the
// registry gives: a bare name on XP, which would be looked for beside the installer there. Loaded
// from the system folder before the first context and kept: a later context finds it loaded.
void LoadProviderFromSystemFolder() {
  static const HMODULE provider = LoadFromSystemFolder(L"rsaenh.dll");
  static_cast<void>(provider);
}

}  // namespace

Sha256::Sha256() {
  LoadProviderFromSystemFolder();
  HCRYPTPROV provider = 0;
  // A context without keys: nothing is read from or written to the user's key store.
  if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) ThrowLastError();
  provider_ = CryptProvider(provider);
  HCRYPTHASH hash = 0;
  if (!CryptCreateHash(provider_.get(), CALG_SHA_256, 0, 0, &hash)) ThrowLastError();
  hash_ = CryptHash(hash);
}

void Sha256::Add(const void* data, std::size_t length) {
  const auto* bytes = static_cast<const BYTE*>(data);
  while (length > 0) {
    const DWORD part = static_cast<DWORD>(std::min<std::size_t>(length, std::numeric_limits<DWORD>::max()));
    if (!CryptHashData(hash_.get(), bytes, part, 0)) ThrowLastError();
    bytes += part;
    length -= part;
  }
}

std::array<std::uint8_t, 32> Sha256::Finish() {
  std::array<std::uint8_t, 32> digest{};
  DWORD length = static_cast<DWORD>(digest.size());
  if (!CryptGetHashParam(hash_.get(), HP_HASHVAL, digest.data(), &length, 0)) ThrowLastError();
  if (length != digest.size()) throw RunErrorFromWin32(ERROR_INVALID_DATA);
  return digest;
}

}  // namespace platform
