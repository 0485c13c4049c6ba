#pragma once

// Resource identifiers shared by the resource script and the windows.
#define IDI_PROGRAM 1
#define IDB_WELCOME_BANNER 101   // standard banner, 118 x 259, 16 bits per pixel
#define IDB_STANDARD_BANNER 102  // standard banner, 118 x 259, 24 bits per pixel
#define IDB_LE_BANNER 103        // LE banner, 120 x 260, 16 bits per pixel
#define IDB_WATERMARK 104        // watermark, 260 x 240, 24 bits per pixel
