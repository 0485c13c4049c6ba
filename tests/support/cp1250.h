#pragma once

#include "platform/services.h"

namespace testing_support {

// A fixed single-byte ANSI code page for the tests: Windows' Central European one.
class Cp1250 : public platform::AnsiCodePage {
 public:
  std::string ToAnsi(const std::wstring& text) const override;
  std::wstring FromAnsi(const std::string& bytes) const override;
};

}  // namespace testing_support
