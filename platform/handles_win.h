/*
 * Ties the life of system handles to C++ objects, so that an early return or an exception still
 * releases them. One template does the holding and moving; a small traits struct for each kind
 * supplies the handle type, the empty value and the releasing call, and the aliases pair the two.
 * The screen's device context has a class of its own, because it goes back through ReleaseDC,
 * which also takes the window. Members are destroyed in reverse order of declaration, so a handle
 * that depends on another, as a hash on its provider, must be declared after it.
 */
#pragma once

#include <windows.h>

#include <wincrypt.h>

#include <utility>

namespace platform {

// Owns one Win32 handle and releases it the way its kind requires; move-only, never copied.
// Each kind names its own invalid value: CreateFileW gives INVALID_HANDLE_VALUE, most others null.
template <typename Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    // Without this test a move onto itself would close the handle in Reset and leave the object
    // empty.
    if (this != &other) {
      Reset();
      handle_ = other.Release();
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  // A null in a FileHandle counts as valid here, since that kind's empty value is
  // INVALID_HANDLE_VALUE; the traits must match the call that made the handle.
  explicit operator bool() const { return handle_ != Traits::Invalid(); }
  Handle get() const { return handle_; }
  // Gives the handle up unclosed: the caller must close it or pass it to another owner.
  Handle Release() { return std::exchange(handle_, Traits::Invalid()); }
  void Reset() {
    // Release empties the member before Close runs, so a second Reset or the destructor finds
    // nothing left to close.
    if (*this) Traits::Close(Release());
  }

 private:
  Handle handle_ = Traits::Invalid();
};

struct FileTraits {  // CreateFileW
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { CloseHandle(handle); }
};

struct FindTraits {  // FindFirstFileW
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { FindClose(handle); }
};

// Closed like a file, but a failed CreateMutexW or CreateFileMappingW gives null, which FileTraits
// would take for a valid handle.
struct KernelObjectTraits {  // processes, threads, file mappings
  using Handle = HANDLE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { CloseHandle(handle); }
};

struct RegistryKeyTraits {
  using Handle = HKEY;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { RegCloseKey(handle); }
};

// DeleteObject fails for a font, bitmap or brush still selected into a device context, so select
// the old object back or delete the context first.
template <typename GdiHandle>
struct GdiObjectTraits {  // fonts, bitmaps, brushes
  using Handle = GdiHandle;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { DeleteObject(handle); }
};

struct MemoryDcTraits {  // CreateCompatibleDC
  using Handle = HDC;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { DeleteDC(handle); }
};

struct CryptProviderTraits {  // CryptAcquireContextW
  using Handle = HCRYPTPROV;
  static Handle Invalid() { return 0; }
  static void Close(Handle handle) { CryptReleaseContext(handle, 0); }
};

struct CryptHashTraits {  // CryptCreateHash
  using Handle = HCRYPTHASH;
  static Handle Invalid() { return 0; }
  static void Close(Handle handle) { CryptDestroyHash(handle); }
};

struct WindowsHookTraits {  // SetWindowsHookExW
  using Handle = HHOOK;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { UnhookWindowsHookEx(handle); }
};

using FileHandle = UniqueHandle<FileTraits>;
using FindHandle = UniqueHandle<FindTraits>;
using KernelObject = UniqueHandle<KernelObjectTraits>;
using CryptProvider = UniqueHandle<CryptProviderTraits>;
using CryptHash = UniqueHandle<CryptHashTraits>;
using RegistryKey = UniqueHandle<RegistryKeyTraits>;
using Font = UniqueHandle<GdiObjectTraits<HFONT>>;
using Bitmap = UniqueHandle<GdiObjectTraits<HBITMAP>>;
using Brush = UniqueHandle<GdiObjectTraits<HBRUSH>>;
using MemoryDc = UniqueHandle<MemoryDcTraits>;
using WindowsHook = UniqueHandle<WindowsHookTraits>;

// The screen's device context, from GetDC(nullptr) to ReleaseDC.
class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ~ScreenDc() {
    // GetDC gives null on failure, and then there is nothing to return.
    if (dc_ != nullptr) ReleaseDC(nullptr, dc_);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

}  // namespace platform
