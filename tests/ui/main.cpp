/*
 * Stores the installer's path for the tests, then runs them all.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/ui/installer_test.h"

// ui_tests [GoogleTest options] <installer.exe>
int wmain(int argc, wchar_t** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has already taken its own options out of argc and argv.
  if (argc != 2) {
    std::fputs("usage: ui_tests [GoogleTest options] <path of the installer exe>\n", stderr);
    return 2;
  }
  ui_test::SetInstallerPath(argv[1]);
  return RUN_ALL_TESTS();
}
