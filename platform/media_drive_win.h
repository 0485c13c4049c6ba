#pragma once

#include <string>

#include "platform/media_drive.h"

namespace platform {

// The kind of drive that holds the folder (a CD or DVD drive among them).
DriveType DriveTypeOf(const std::wstring& folder);

}  // namespace platform
