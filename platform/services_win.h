#pragma once

#include <windows.h>

#include "platform/services.h"

namespace platform {

// Message boxes through ShowMessageBox, application-modal and owned by the window they speak for.
class Win32MessageBoxes : public MessageBoxes {
 public:
  explicit Win32MessageBoxes(std::wstring appTitle) : appTitle_(std::move(appTitle)) {}
  int ShowMessage(const std::wstring& text, unsigned flags, const std::optional<std::wstring>& caption) override;
  void ShowFixedMessage(const wchar_t* text) noexcept override;

  // The window that every later box speaks for. The box disables it until it is answered; the
  // active window would not do, as it is none while another program is in front, and a close
  // request from the taskbar would then ask over a window that still takes clicks.
  void SetOwner(HWND owner) { owner_ = owner; }

 private:
  std::wstring appTitle_;
  HWND owner_ = nullptr;
};

class Win32Program : public Program {
 public:
  // The release's list of files is the executable's RCDATA resource of that ID, if it has one.
  Win32Program(std::wstring appTitle, WORD releaseListId)
      : appTitle_(std::move(appTitle)), releaseListId_(releaseListId) {}
  std::wstring AppFolder() const override;
  std::wstring AppTitle() const override { return appTitle_; }
  std::optional<std::string> ReleaseListText() const override;

 private:
  // Ends the process at once: no window procedure or destructor of the caller runs any more.
  void Exit(ExitCode code) override;
  std::wstring appTitle_;
  WORD releaseListId_;
};

// The system's ANSI code page (CP_ACP).
class Win32CodePage : public AnsiCodePage {
 public:
  std::string ToAnsi(const std::wstring& text) const override;
  std::wstring FromAnsi(const std::string& bytes) const override;
};

// Removes the keyboard and mouse input (client and non-client area) that waits in this thread's
// queue; every other message stays. The installation runs on the window thread, so what the user
// typed or clicked while it ran waits there, aimed at the window that was on screen then: it must
// not answer the message box or act on the window that comes next. Every box of this program is
// opened by the program in answer to something, so the same holds for each of them.
void DiscardQueuedInput() noexcept;

// Shows a message box (MessageBoxW) that only the user's answer closes. The keys and clicks still
// queued are discarded first (DiscardQueuedInput). A WM_QUIT, already queued or posted while the box
// is up, would end the box unanswered: MessageBoxW's own loop gives up at a quit. It is removed and
// dropped instead; nothing in this program posts one (see app/message_loop.cpp). Allocates nothing.
int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) noexcept;

// The folder part of a module path: up to its last backslash, which is kept only at a drive root.
std::wstring FolderOfModulePath(const std::wstring& modulePath);

}  // namespace platform
