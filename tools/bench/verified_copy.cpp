#include "bench/verified_copy.h"

#include <wincrypt.h>

#include "platform/copy_chunk.h"
#include "platform/handles_win.h"

namespace bench {
namespace {

constexpr DWORD kChunkBytes = 64 * 1024;  // the read size of the floor that hashes apart
constexpr DWORD kOverlappedChunkBytes = platform::kCopyChunkBytes;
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

// Two chunks from VirtualAlloc, outside the C++ library, as the rest of the floor: pages that no
// read fills stay untouched.
class TwoChunks {
 public:
  TwoChunks()
      : memory_(static_cast<char*>(
            VirtualAlloc(nullptr, 2 * kOverlappedChunkBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))) {}
  ~TwoChunks() {
    if (memory_ != nullptr) VirtualFree(memory_, 0, MEM_RELEASE);
  }
  TwoChunks(const TwoChunks&) = delete;
  TwoChunks& operator=(const TwoChunks&) = delete;
  char* operator[](int which) const { return memory_ + which * kOverlappedChunkBytes; }
  explicit operator bool() const { return memory_ != nullptr; }

 private:
  char* memory_;
};

// Starts the read of a chunk at the offset; false when it failed at once (the end of the file
// included, which then leaves *atEnd set).
bool StartRead(HANDLE file, char* chunk, ULONGLONG offset, OVERLAPPED* overlapped, HANDLE event, bool* atEnd) {
  *overlapped = OVERLAPPED{};
  overlapped->Offset = static_cast<DWORD>(offset);
  overlapped->OffsetHigh = static_cast<DWORD>(offset >> 32);
  overlapped->hEvent = event;
  if (ReadFile(file, chunk, kOverlappedChunkBytes, nullptr, overlapped)) return true;
  const DWORD error = GetLastError();
  *atEnd = error == ERROR_HANDLE_EOF;
  return error == ERROR_IO_PENDING;
}

bool CopyOverlapped(const wchar_t* source, const wchar_t* target) {
  const platform::FileHandle from(CreateFileW(source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                              FILE_FLAG_OVERLAPPED | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  const platform::FileHandle to(
      CreateFileW(target, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  const platform::KernelObject event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const TwoChunks chunks;
  if (!from || !to || !event || !chunks) return false;
  Digest digest;
  OVERLAPPED overlapped;
  bool atEnd = false;
  bool inFlight = StartRead(from.get(), chunks[0], 0, &overlapped, event.get(), &atEnd);
  if (!inFlight && !atEnd) return false;
  ULONGLONG copied = 0;
  for (int current = 0; inFlight; current ^= 1) {
    DWORD read = 0;
    if (!GetOverlappedResult(from.get(), &overlapped, &read, TRUE)) {
      if (GetLastError() != ERROR_HANDLE_EOF) return false;
      read = 0;
    }
    if (read == 0) break;
    inFlight = StartRead(from.get(), chunks[current ^ 1], copied + read, &overlapped, event.get(), &atEnd);
    if (!inFlight && !atEnd) return false;
    DWORD written = 0;
    if (!WriteFile(to.get(), chunks[current], read, &written, nullptr) || written != read) return false;
    if (!digest.Add(chunks[current], read)) return false;
    copied += read;
  }
  return FlushFileBuffers(to.get()) && digest.Finish();
}

}  // namespace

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

bool CopyAsFloor(const wchar_t* source, const wchar_t* target, CopyFloor floor) {
  if (floor == CopyFloor::kOverlapped) return CopyOverlapped(source, target);
  if (!CopyFileW(source, target, FALSE)) return false;
  if (floor == CopyFloor::kCopy) return true;
  if (!FlushToDisk(target)) return false;
  return floor == CopyFloor::kFlushed || HashFile(source);
}

}  // namespace bench
