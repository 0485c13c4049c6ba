#include "platform/services_win.h"

#include <windows.h>

#include <vector>

#include "platform/handles_win.h"

namespace platform {
namespace {

struct MessageRange {
  UINT first;
  UINT last;
};

// Messages newer than the Windows XP headers that the program is compiled with.
constexpr UINT kMouseHorizontalWheel = 0x020E;  // WM_MOUSEHWHEEL, Vista
constexpr UINT kGesture = 0x0119;               // WM_GESTURE, Windows 7
constexpr UINT kTouch = 0x0240;                 // WM_TOUCH, Windows 7
constexpr UINT kLastPointer = 0x0253;           // WM_POINTERROUTEDRELEASED, the last of WM_POINTER*, Windows 8

// What the keyboard, the mouse, a pen and a finger put into a thread's queue; the mouse over the
// title bar, the frame and the close box gives the non-client messages. A tap on a button arrives
// as pointer or touch messages that the window turns into a click when it handles them.
constexpr MessageRange kInputMessages[] = {
    {WM_KEYFIRST, WM_KEYLAST},
    {WM_MOUSEFIRST, kMouseHorizontalWheel},
    {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK},
    {kGesture, kGesture},
    {kTouch, kLastPointer},  // WM_TOUCH, then WM_NCPOINTER* and WM_POINTER*
};

// The message loop of a box ends the box when it retrieves a WM_QUIT. While this thread's boxes are
// up, every WM_QUIT that the thread retrieves becomes WM_NULL, which the loop ignores; the quit is
// gone with it.
LRESULT CALLBACK IgnoreQuit(int code, WPARAM removal, LPARAM retrieved) noexcept {
  MSG& message = *reinterpret_cast<MSG*>(retrieved);
  if (code == HC_ACTION && message.message == WM_QUIT) message.message = WM_NULL;
  return CallNextHookEx(nullptr, code, removal, retrieved);
}

void RemoveQueuedQuits() noexcept {
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

}  // namespace

int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) noexcept {
  DiscardQueuedInput();
  RemoveQueuedQuits();
  const WindowsHook quitsIgnored(SetWindowsHookExW(WH_GETMESSAGE, IgnoreQuit, nullptr, GetCurrentThreadId()));
  return MessageBoxW(owner, text, caption, flags);
}

void DiscardQueuedInput() noexcept {
  MSG message;
  for (const MessageRange& range : kInputMessages) {
    while (PeekMessageW(&message, nullptr, range.first, range.last, PM_REMOVE)) {
    }
  }
}

int Win32MessageBoxes::ShowMessage(const std::wstring& text, unsigned flags,
                                   const std::optional<std::wstring>& caption) {
  const std::wstring& title = caption ? *caption : appTitle_;
  return ShowMessageBox(owner_, text.c_str(), title.c_str(), flags | MB_APPLMODAL);
}

void Win32MessageBoxes::ShowFixedMessage(const wchar_t* text) noexcept {
  ShowMessageBox(owner_, text, appTitle_.c_str(), MB_OK | MB_APPLMODAL);
}

std::wstring Win32Program::AppFolder() const {
  // The buffer grows until the whole path fits: the media may sit in a deep folder.
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) return FolderOfModulePath(std::wstring(path.data(), length));
    path.resize(path.size() * 2);
  }
}

std::optional<std::string> Win32Program::ReleaseListText() const {
  // A resource of the executable's own image stays mapped as long as the process runs; it needs
  // no freeing.
  const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(releaseListId_), RT_RCDATA);
  if (found == nullptr) return std::nullopt;
  const HGLOBAL loaded = LoadResource(nullptr, found);
  const void* data = loaded == nullptr ? nullptr : LockResource(loaded);
  // A list that is there but cannot be read is no list at all: it must not let files in unchecked.
  if (data == nullptr) return std::string();
  return std::string(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

void Win32Program::Exit(ExitCode code) { ExitProcess(static_cast<UINT>(code)); }

std::wstring FolderOfModulePath(const std::wstring& modulePath) {
  const auto slash = modulePath.find_last_of(L'\\');
  if (slash == std::wstring::npos) return modulePath;
  const bool driveRoot = slash == 2 && modulePath[1] == L':';
  return modulePath.substr(0, driveRoot ? slash + 1 : slash);
}

std::string Win32CodePage::ToAnsi(const std::wstring& text) const {
  if (text.empty()) return std::string();
  const int length =
      WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
  return bytes;
}

std::wstring Win32CodePage::FromAnsi(const std::string& bytes) const {
  if (bytes.empty()) return std::wstring();
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
  return text;
}

}  // namespace platform
