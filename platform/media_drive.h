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

// Whether the copy reads a source on such a drive overlapped, the next chunk in flight while the
// last one is written and hashed: where a read waits for the medium (a disc, a stick, a network).
// A fixed disk or a RAM disk is read synchronously: its reads come from the cache within the call,
// and under Wine an overlapped read of such a file costs more than a synchronous one (about 15 ms
// more for 50 MB in chunks of 256 KB, 40 ms against 25) while it overlaps nothing.
bool ReadsOverlapped(DriveType drive);

}  // namespace platform
