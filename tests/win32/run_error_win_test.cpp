/*
 * Pins down how a Win32 error code becomes a run error, a number with a description. Listed codes
 * must give their own number and the description that DescribeRunError has for it. Any other code
 * must give 75 with the system's message text, or with the description of 75 where the system has
 * no text. The three tests take these cases in that order.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include "platform/run_error_win.h"

namespace {

using platform::RunErrorFromWin32;

TEST(RunErrorFromWin32, MapsEachWin32CodeToItsNumberAndCzechDescription) {
  struct Row {
    DWORD win32Code;
    std::int32_t number;
  };
  // Several codes may share one number: a missing path and an invalid drive both give 76. A code
  // taken out of the mapping would fall back to 75, so rows with another number fail at once.
  const Row rows[] = {
      {ERROR_FILE_NOT_FOUND, 53},
      {ERROR_PATH_NOT_FOUND, 76},
      {ERROR_INVALID_DRIVE, 76},
      {ERROR_SHARING_VIOLATION, 70},
      {ERROR_LOCK_VIOLATION, 70},
      {ERROR_USER_MAPPED_FILE, 70},
      {ERROR_ACCESS_DENIED, 75},
      {ERROR_WRITE_PROTECT, 75},
      {ERROR_HANDLE_DISK_FULL, 61},
      {ERROR_DISK_FULL, 61},
      {ERROR_NOT_READY, 71},
      {ERROR_INVALID_NAME, 52},
      {ERROR_FILENAME_EXCED_RANGE, 52},
      {ERROR_CRC, 57},
      {ERROR_WRITE_FAULT, 57},
      {ERROR_READ_FAULT, 57},
      {ERROR_GEN_FAILURE, 57},
      {ERROR_NOT_ENOUGH_MEMORY, 7},
      {ERROR_OUTOFMEMORY, 7},
      {ERROR_NO_MORE_USER_HANDLES, 7},
      {ERROR_NO_SYSTEM_RESOURCES, 7},
      // A bad disc or a failing drive: the medium is there and cannot be read.
      {ERROR_IO_DEVICE, 57},
      {ERROR_SECTOR_NOT_FOUND, 57},
      {ERROR_SEEK, 57},
      {ERROR_BAD_COMMAND, 57},
      {ERROR_BAD_LENGTH, 57},
      {ERROR_NOT_DOS_DISK, 57},
      {ERROR_DISK_OPERATION_FAILED, 57},
      {ERROR_DISK_RECALIBRATE_FAILED, 57},
      {ERROR_DISK_RESET_FAILED, 57},
      {ERROR_FILE_CORRUPT, 57},
      {ERROR_DISK_CORRUPT, 57},
      {483, 57},  // ERROR_DEVICE_HARDWARE_ERROR
      // A disc taken out or a drive pulled: no medium that the drive can read now.
      {ERROR_BAD_UNIT, 71},
      {ERROR_WRONG_DISK, 71},
      {ERROR_DEV_NOT_EXIST, 71},
      {ERROR_UNRECOGNIZED_VOLUME, 71},
      {ERROR_FILE_INVALID, 71},
      {ERROR_MEDIA_CHANGED, 71},
      {ERROR_NO_MEDIA_IN_DRIVE, 71},
      {ERROR_DEVICE_NOT_CONNECTED, 71},
      {ERROR_DEVICE_REMOVED, 71},
      {ERROR_UNRECOGNIZED_MEDIA, 71},
      {433, 71},  // ERROR_NO_SUCH_DEVICE
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("Win32 error " + std::to_string(row.win32Code));
    const platform::RunError error = RunErrorFromWin32(row.win32Code);
    EXPECT_EQ(error.number, row.number);
    // The fallback gives 75 too, so for ERROR_ACCESS_DENIED and ERROR_WRITE_PROTECT the number
    // alone would not show that the code is mapped; the description does, as the fallback prefers
    // the system's text.
    EXPECT_EQ(error.description, platform::DescribeRunError(row.number));
  }
}

TEST(RunErrorFromWin32, AnyOtherCodeIsAnAccessErrorWithTheSystemsOwnText) {
  struct Row {
    const char* label;
    DWORD win32Code;
  };
  const Row rows[] = {
      {"a code the installation does not tell apart", ERROR_NETWORK_ACCESS_DENIED},
      // A call that failed without setting its error code: still a failure.
      {"no code at all", ERROR_SUCCESS},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const platform::RunError error = RunErrorFromWin32(row.win32Code);
    EXPECT_EQ(error.number, 75);
    wchar_t expected[512] = {};
    // The flag to ignore inserts is needed because no arguments are passed for placeholders in the
    // message. If the call fails, the zeroed buffer stays empty and the assertion below reports
    // it.
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, row.win32Code, 0, expected, 512,
                   nullptr);
    ASSERT_NE(expected[0], L'\0') << "the system has no text for this code";
    // An empty description would count as a beginning of any text in the next check, and back()
    // needs at least one character.
    ASSERT_FALSE(error.description.empty());
    // rfind with position 0 matches only at the start, so the description must be a prefix of the
    // system's text.
    EXPECT_EQ(std::wstring(expected).rfind(error.description, 0), 0u) << "the system's text, without its line break";
    EXPECT_NE(error.description.back(), L'\n');
  }
}

TEST(RunErrorFromWin32, CodeWithoutSystemTextKeepsTheCzechDescription) {
  // Bit 29, 0x20000000, is set here; Windows keeps it for codes that applications define.
  constexpr DWORD kApplicationDefinedCode = 0x20001234;  // the customer bit: no system text exists
  const platform::RunError error = RunErrorFromWin32(kApplicationDefinedCode);
  EXPECT_EQ(error.number, 75);
  EXPECT_EQ(error.description, platform::DescribeRunError(75));
}

}  // namespace
