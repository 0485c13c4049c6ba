#include "bench/verified_copy.h"

#include <wincrypt.h>

namespace bench {
namespace {

constexpr DWORD kChunkBytes = 64 * 1024;  // the installer's read size
// The crypto provider's DLL, loaded by the first digest and kept, as the installer keeps it: advapi32
// unloads it with the last context, and loading it again costs each copy several milliseconds.
HMODULE g_provider = nullptr;

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

class Digest {
 public:
  Digest() {
    if (g_provider == nullptr) g_provider = LoadLibraryW(L"rsaenh.dll");
    if (CryptAcquireContextW(&provider_, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) {
      CryptCreateHash(provider_, CALG_SHA_256, 0, 0, &hash_);
    }
  }
  ~Digest() {
    if (hash_) CryptDestroyHash(hash_);
    if (provider_) CryptReleaseContext(provider_, 0);
  }
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;
  bool Add(const char* chunk, DWORD length) {
    return hash_ && CryptHashData(hash_, reinterpret_cast<const BYTE*>(chunk), length, 0);
  }
  bool Finish() {
    BYTE value[32];
    DWORD length = sizeof value;
    return hash_ && CryptGetHashParam(hash_, HP_HASHVAL, value, &length, 0);
  }

 private:
  HCRYPTPROV provider_ = 0;
  HCRYPTHASH hash_ = 0;
};

bool FlushToDisk(const wchar_t* path) {
  const Handle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  return file.valid() && FlushFileBuffers(file.get());
}

bool HashFile(const wchar_t* path) {
  // On the stack, without the C++ library, which would make the minimal program larger and slower
  // to start than the least a program needs; each thread that copies has its own.
  char chunk[kChunkBytes];
  const Handle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file.valid()) return false;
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
