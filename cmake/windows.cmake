# The Win32 side: platform services, the real registry, and (later) the installer program.
# Windows XP SP3 is the oldest target; SP3 brought SHA-256 to the CryptoAPI.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501 WINVER=0x0501
                        NTDDI_VERSION=0x05010300)

# A small executable: unused functions and data of the statically linked run-time are dropped,
# and the optimised builds carry no symbols.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections $<$<CONFIG:Release,MinSizeRel>:-s>)
# The linker writes the time of linking into the PE header (and so into its checksum); a zero
# there instead lets two builds of the same sources give the same bytes. Windows reads the field
# only for bound imports, which this program does not use.
add_link_options(-Wl,--no-insert-timestamp)

add_library(win32 STATIC
  platform/services_win.cpp
  platform/running_installer_win.cpp
  platform/run_error_win.cpp
  platform/files_win.cpp
  platform/workers_win.cpp
  platform/media_drive_win.cpp
  platform/taskbar_progress_win.cpp
  platform/sha256_win.cpp
  platform/system_library_win.cpp
  platform/system_function_checks_win.cpp
  registry/registry_api_win.cpp
)
target_link_libraries(win32 PUBLIC core advapi32)
target_compile_options(win32 PRIVATE ${warnings})

add_subdirectory(app)
