#pragma once

#include <windows.h>

#include <wincrypt.h>

#include <utility>

namespace platform {

// Puts the thread's last error back when it goes, so that closing a handle between a failed call
// and its report cannot change the error reported.
class LastErrorKept {
 public:
  LastErrorKept() : error_(GetLastError()) {}
  ~LastErrorKept() { SetLastError(error_); }
  LastErrorKept(const LastErrorKept&) = delete;
  LastErrorKept& operator=(const LastErrorKept&) = delete;

 private:
  DWORD error_;
};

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

  explicit operator bool() const { return handle_ != Traits::Invalid(); }
  Handle get() const { return handle_; }
  // The handle is the caller's to close from now on; dropping it would leak it.
  [[nodiscard]] Handle Release() { return std::exchange(handle_, Traits::Invalid()); }
  void Reset() {
    if (!*this) return;
    const LastErrorKept error;
    Traits::Close(Release());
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

struct LibraryTraits {  // LoadLibraryExW
  using Handle = HMODULE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { FreeLibrary(handle); }
};

struct LocalMemoryTraits {  // what FormatMessageW allocates
  using Handle = wchar_t*;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { LocalFree(handle); }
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

struct ScreenDcTraits {  // GetDC(nullptr)
  using Handle = HDC;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { ReleaseDC(nullptr, handle); }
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

struct WindowTraits {  // a top-level window; its controls go with it
  using Handle = HWND;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { DestroyWindow(handle); }
};

using FileHandle = UniqueHandle<FileTraits>;
using FindHandle = UniqueHandle<FindTraits>;
using KernelObject = UniqueHandle<KernelObjectTraits>;
using CryptProvider = UniqueHandle<CryptProviderTraits>;
using CryptHash = UniqueHandle<CryptHashTraits>;
using RegistryKey = UniqueHandle<RegistryKeyTraits>;
using Library = UniqueHandle<LibraryTraits>;
using LocalMemory = UniqueHandle<LocalMemoryTraits>;
using Font = UniqueHandle<GdiObjectTraits<HFONT>>;
using Bitmap = UniqueHandle<GdiObjectTraits<HBITMAP>>;
using Brush = UniqueHandle<GdiObjectTraits<HBRUSH>>;
using MemoryDc = UniqueHandle<MemoryDcTraits>;
using WindowsHook = UniqueHandle<WindowsHookTraits>;
using Window = UniqueHandle<WindowTraits>;

// The screen's device context, from GetDC(nullptr) to ReleaseDC.
class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  HDC get() const { return dc_.get(); }

 private:
  UniqueHandle<ScreenDcTraits> dc_;
};

// An object selected into a device context for one scope; the previous one comes back after it.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selection() { SelectObject(dc_, previous_); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A registered window class, unregistered when it goes.
class WindowClass {
 public:
  WindowClass(HINSTANCE instance, ATOM atom) : instance_(instance), atom_(atom) {}
  ~WindowClass() { Reset(); }
  WindowClass(WindowClass&& other) noexcept : instance_(other.instance_), atom_(std::exchange(other.atom_, kNone)) {}
  WindowClass& operator=(WindowClass&& other) noexcept {
    if (this != &other) {
      Reset();
      instance_ = other.instance_;
      atom_ = std::exchange(other.atom_, kNone);
    }
    return *this;
  }
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;

  HINSTANCE instance() const { return instance_; }
  ATOM atom() const { return atom_; }
  // The class as CreateWindowExW takes it: the atom in the low word of a pointer.
  LPCWSTR name() const { return MAKEINTATOM(atom_); }

 private:
  static constexpr ATOM kNone = 0;
  void Reset() {
    if (atom_ == kNone) return;
    const LastErrorKept error;
    UnregisterClassW(MAKEINTATOM(std::exchange(atom_, kNone)), instance_);
  }

  HINSTANCE instance_;
  ATOM atom_;
};

}  // namespace platform
