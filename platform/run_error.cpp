/*
 * Turns error numbers into errors that carry a Czech text for the user. A linear search of one
 * constant table finds the text, and a number without a row gets a general one.
 */
#include "platform/run_error.h"

#include <array>
#include <utility>

namespace platform {
namespace {

struct Description {
  std::int32_t number;
  const wchar_t* text;
};

// Keep the size equal to the number of rows: a spare entry would have number 0 and a null text,
// from which DescribeRunError(0) would build a string.
constexpr std::array<Description, 12> kDescriptions{{
    {error_number::kInvalidArgument, L"Neplatné volání procedury nebo argument"},
    {error_number::kOutOfMemory, L"Nedostatek paměti"},
    {error_number::kFileNotFoundAlias, L"Soubor nebyl nalezen"},
    {error_number::kInternalError, L"Vnitřní chyba programu"},
    {error_number::kBadFileName, L"Chybný název souboru"},
    {error_number::kFileNotFound, L"Soubor nebyl nalezen"},
    {error_number::kDeviceIo, L"Chyba vstupu nebo výstupu zařízení"},
    {error_number::kDiskFull, L"Disk je plný"},
    {error_number::kFileInUse, L"Soubor je používán jiným programem"},
    {error_number::kDiskNotReady, L"Disk není připraven"},
    {error_number::kAccessError, L"Chyba přístupu k souboru nebo složce"},
    {error_number::kPathNotFound, L"Složka nebyla nalezena"},
}};

}  // namespace

std::wstring DescribeRunError(std::int32_t number) {
  for (const auto& entry : kDescriptions) {
    if (entry.number == number) return entry.text;
  }
  return L"Chyba aplikace";
}

RunError MakeRunError(std::int32_t number) { return RunError{number, DescribeRunError(number)}; }

// Number 23 has no row in the table, because its text names the source file; MakeRunError(23)
// would say only "Chyba aplikace".
RunError DamagedSourceError(const std::wstring& source) {
  return RunError{error_number::kDamagedFile, L"Poškozený instalační soubor: " + source};
}

}  // namespace platform
