#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A number in plain decimal digits, with a leading minus sign when negative. Written out by hand
// so that the program does not carry the C library's whole formatted-output machinery for it.
inline std::wstring DecimalText(std::int32_t number) {
  std::uint32_t magnitude = number < 0 ? 0u - static_cast<std::uint32_t>(number) : static_cast<std::uint32_t>(number);
  std::wstring digits;
  do {
    digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (number < 0) digits.insert(digits.begin(), L'-');
  return digits;
}

}  // namespace platform
