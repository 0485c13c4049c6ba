#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include "platform/handles_win.h"

namespace {

constexpr DWORD kCallersError = 0xdeadbeef;

// Values that no handle table of this process hands out; closing one fails and sets an error.
template <typename Handle>
Handle NeverOpened() {
  return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(0x7ffffff0));
}

// The thread's last error after the owner of a handle whose close fails has let go of it, once by
// Reset and once at the end of its scope.
template <typename Owner>
DWORD ErrorAfterReset() {
  Owner owner(NeverOpened<typename Owner::Handle>());
  SetLastError(kCallersError);
  owner.Reset();
  return GetLastError();
}

template <typename Owner>
DWORD ErrorAfterScope() {
  {
    const Owner owner(NeverOpened<typename Owner::Handle>());
    SetLastError(kCallersError);
  }
  return GetLastError();
}

// What the close itself leaves: unless it sets an error, the row could not tell a kept error from
// a close that never touched it.
template <typename Traits>
DWORD ErrorAfterBareClose() {
  SetLastError(kCallersError);
  Traits::Close(NeverOpened<typename Traits::Handle>());
  return GetLastError();
}

struct Row {
  const char* owner;
  DWORD (*bareClose)();
  DWORD (*reset)();
  DWORD (*scope)();
};

template <typename Traits>
constexpr Row RowOf(const char* owner) {
  using Owner = platform::UniqueHandle<Traits>;
  return {owner, ErrorAfterBareClose<Traits>, ErrorAfterReset<Owner>, ErrorAfterScope<Owner>};
}

// A caller reports GetLastError() after its owners have gone (an early return, a Reset before the
// report); a close that fails between the failed call and the report must not change what it says.
TEST(HandleOwners, LettingGoKeepsTheCallersLastError) {
  const Row rows[] = {
      RowOf<platform::FileTraits>("file"),
      RowOf<platform::FindTraits>("search"),
      RowOf<platform::KernelObjectTraits>("kernel object"),
      RowOf<platform::LibraryTraits>("library"),
      RowOf<platform::MemoryDcTraits>("memory device context"),
      RowOf<platform::WindowsHookTraits>("windows hook"),
      RowOf<platform::WindowTraits>("window"),
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.owner);
    ASSERT_NE(row.bareClose(), kCallersError) << "this close sets no error; the row shows nothing";
    EXPECT_EQ(row.reset(), kCallersError);
    EXPECT_EQ(row.scope(), kCallersError);
  }
}

// A class whose registration is gone already: unregistering it fails.
TEST(HandleOwners, AWindowClassKeepsTheCallersLastError) {
  WNDCLASSEXW description = {};
  description.cbSize = sizeof description;
  description.lpfnWndProc = DefWindowProcW;
  description.hInstance = GetModuleHandleW(nullptr);
  description.lpszClassName = L"handles test class";
  const ATOM atom = RegisterClassExW(&description);
  ASSERT_NE(atom, 0);
  ASSERT_TRUE(UnregisterClassW(MAKEINTATOM(atom), description.hInstance));
  SetLastError(kCallersError);
  ASSERT_FALSE(UnregisterClassW(MAKEINTATOM(atom), description.hInstance));
  ASSERT_NE(GetLastError(), kCallersError) << "this failure sets no error; the test shows nothing";
  {
    const platform::WindowClass registered(description.hInstance, atom);
    SetLastError(kCallersError);
  }
  EXPECT_EQ(GetLastError(), kCallersError);
}

}  // namespace
