#pragma once

#include <windows.h>

#include <utility>

#include "platform/handles_win.h"

namespace app {

using platform::Bitmap;
using platform::Brush;
using platform::Font;
using platform::MemoryDc;
using platform::ScreenDc;
using platform::UniqueHandle;

struct WindowTraits {  // a top-level window; its controls go with it
  using Handle = HWND;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { DestroyWindow(handle); }
};

using Window = UniqueHandle<WindowTraits>;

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
