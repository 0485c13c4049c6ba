#pragma once

// Resource identifiers shared by the resource script and the windows.
#define IDI_PROGRAM 1
#define IDB_WELCOME_BANNER 101   // standard banner, 118 x 259, 16 bits per pixel
#define IDB_STANDARD_BANNER 102  // standard banner, 118 x 259, 24 bits per pixel
#define IDB_LE_BANNER 103        // LE banner, 120 x 260, 16 bits per pixel
#define IDB_WATERMARK 104        // watermark, 260 x 240, 24 bits per pixel
// The release's list of files on its media (RCDATA, only in builds given INSTALLER_PAYLOAD_DIR):
// ASCII text, one line per file under dll, "SHA256 SIZE PATH" with the digest in 64 lower-case hex
// digits, the size in decimal bytes and the path relative to the media root with "/" separators,
// each line ending in LF. A build without that folder carries no list and copies unverified.
#define IDR_RELEASE_LIST 201
