#include "bench/verified_copy.h"

#include <wincrypt.h>

#include "platform/handles_win.h"

namespace bench {
namespace {

constexpr DWORD kChunkBytes = 64 * 1024;  // the installer's read size
// The crypto provider's DLL, loaded by the first digest and kept, as the installer keeps it: advapi32
// unloads it with the last context, and loading it again costs each copy several milliseconds.
HMODULE g_provider = nullptr;

class Digest {
 public:
  Digest() {
    if (g_provider == nullptr) g_provider = LoadLibraryW(L"rsaenh.dll");
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) return;
    provider_ = platform::CryptProvider(provider);
    HCRYPTHASH hash = 0;
    if (CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash)) hash_ = platform::CryptHash(hash);
  }
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;
  bool Add(const char* chunk, DWORD length) {
    return hash_ && CryptHashData(hash_.get(), reinterpret_cast<const BYTE*>(chunk), length, 0);
  }
  bool Finish() {
    BYTE value[32];
    DWORD length = sizeof value;
    return hash_ && CryptGetHashParam(hash_.get(), HP_HASHVAL, value, &length, 0);
  }

 private:
  platform::CryptProvider provider_;
  platform::CryptHash hash_;  // goes before its provider
};

bool FlushToDisk(const wchar_t* path) {
  const platform::FileHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  return file && FlushFileBuffers(file.get());
}

bool HashFile(const wchar_t* path) {
  // On the stack, without the C++ library, which would make the minimal program larger and slower
  // to start than the least a program needs; each thread that copies has its own.
  char chunk[kChunkBytes];
  const platform::FileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return false;
  Digest digest;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file.get(), chunk, kChunkBytes, &read, nullptr)) return false;
    if (read == 0) return digest.Finish();
    if (!digest.Add(chunk, read)) return false;
  }
}

}  // namespace

bool CopyAsFloor(const wchar_t* source, const wchar_t* target, CopyFloor floor) {
  if (!CopyFileW(source, target, FALSE)) return false;
  if (floor == CopyFloor::kCopy) return true;
  if (!FlushToDisk(target)) return false;
  return floor == CopyFloor::kFlushed || HashFile(source);
}

}  // namespace bench
