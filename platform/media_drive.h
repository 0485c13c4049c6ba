#pragma once

namespace platform {

// The kinds of drive that the media can lie on, as GetDriveTypeW tells them (the values are its own).
enum class DriveType : unsigned {
  kUnknown = 0,
  kNoRootFolder = 1,
  kRemovable = 2,
  kFixed = 3,
  kRemote = 4,
  kOptical = 5,  // a CD or DVD drive
  kRamDisk = 6,
};

// How many workers read the first phase's files from media on such a drive, on a machine whose
// process may run on this many processors: one on an optical drive, whose head would seek between
// files read side by side at every read-ahead, which makes it slower than one file after another;
// elsewhere one per processor.
unsigned WorkersForMedia(DriveType drive, unsigned processors);

}  // namespace platform
