#pragma once

#include <windows.h>

#include <utility>

namespace app {

// Owns one handle and releases it the way its kind requires; move-only, never copied.
template <typename Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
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
  Handle Release() { return std::exchange(handle_, Traits::Invalid()); }
  void Reset() {
    if (*this) Traits::Close(Release());
  }

 private:
  Handle handle_ = Traits::Invalid();
};

template <typename GdiHandle>
struct GdiObjectTraits {
  using Handle = GdiHandle;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { DeleteObject(handle); }
};

struct MemoryDcTraits {  // CreateCompatibleDC
  using Handle = HDC;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { DeleteDC(handle); }
};

struct WindowTraits {  // a top-level window; its controls go with it
  using Handle = HWND;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { DestroyWindow(handle); }
};

using Font = UniqueHandle<GdiObjectTraits<HFONT>>;
using Bitmap = UniqueHandle<GdiObjectTraits<HBITMAP>>;
using Brush = UniqueHandle<GdiObjectTraits<HBRUSH>>;
using MemoryDc = UniqueHandle<MemoryDcTraits>;
using Window = UniqueHandle<WindowTraits>;

// The screen's device context, from GetDC(nullptr) to ReleaseDC.
class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ~ScreenDc() {
    if (dc_ != nullptr) ReleaseDC(nullptr, dc_);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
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
  WindowClass(WindowClass&& other) noexcept
      : instance_(other.instance_), atom_(std::exchange(other.atom_, kNone)) {}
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
    if (atom_ != kNone) UnregisterClassW(MAKEINTATOM(std::exchange(atom_, kNone)), instance_);
  }

  HINSTANCE instance_;
  ATOM atom_;
};

}  // namespace app
