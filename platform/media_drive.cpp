#include "platform/media_drive.h"

#include <algorithm>

namespace platform {

unsigned WorkersForMedia(DriveType drive, unsigned processors) {
  if (drive == DriveType::kOptical) return 1;
  return std::max(1u, processors);
}

bool ReadsOverlapped(DriveType drive) { return drive != DriveType::kFixed && drive != DriveType::kRamDisk; }

}  // namespace platform
