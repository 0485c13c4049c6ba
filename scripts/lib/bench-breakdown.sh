# shellcheck disable=SC2154  # breakdown_mb, drive_c, repo, work, exe_name and runs are scripts/bench's

# scripts/bench --breakdown: where the start and the 1 MB installation (--mb 200: the 200 MB one)
# spend their time, step by step, from the timing marks of builds that note them
# (platform/timing_marks.h), the installer's next to the minimal programs'. Sourced by scripts/bench
# once its prefix, host and media are ready; the builds with marks take the place of the installer
# on the media and of the minimal programs.
media=media$breakdown_mb
{
  cmake --preset wine -B build/bench-marks -DBUILD_TESTS=OFF -DINSTALLER_TIMING_MARKS=ON \
    -DINSTALLER_PAYLOAD_DIR="$drive_c/$media/dll" &&
    cmake --build build/bench-marks --target installer -- -j2 &&
    cmake -S tools -B build/tools-marks -G Ninja --toolchain "$repo/cmake/mingw-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DINSTALLER_TIMING_MARKS=ON &&
    cmake --build build/tools-marks --target minimal_window minimal_styled_window -- -j2
} >>"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; echo "bench: the build with marks failed" >&2; exit 1; }
cp "build/bench-marks/app/$exe_name" "$drive_c/$media/"
cp build/tools-marks/minimal_window.exe build/tools-marks/minimal_styled_window.exe "$drive_c/"
mkdir -p "$drive_c/marks"
installation_arguments=()
while IFS= read -r -d '' argument; do installation_arguments+=("arg:$argument"); done < <(copy_arguments "$media")

marked() {  # marked NAME DRIVER_ARGUMENTS...: one run, whose marks go to C:\marks\NAME
  local name=$1 && shift
  INSTALLER_TIMING_FILE="C:\\marks\\$name" drive "$@" >/dev/null
}

echo "== a warm-up and $runs runs of each, with timing marks" >&2
drive "C:\\$media\\$exe_name" start tick install finish >/dev/null
drive 'C:\minimal_window.exe' start close >/dev/null
drive 'C:\minimal_styled_window.exe' start close >/dev/null
drive 'C:\minimal_window.exe' "${installation_arguments[@]}" start install finish >/dev/null
for run in $(seq "$runs"); do
  echo "   run $run" >&2
  english_host "$media" && marked installer "C:\\$media\\$exe_name" start tick install finish
  sync && marked minimal 'C:\minimal_window.exe' start close
  sync && marked styled 'C:\minimal_styled_window.exe' start close
  english_host "$media" && marked minimal_installation 'C:\minimal_window.exe' "${installation_arguments[@]}" start install finish
done

marks=$drive_c/marks
print_breakdown() { python3 -B tools/bench/breakdown.py "$@"; }
echo
echo "Timing marks under Wine $("$WINE64" --version), $(nproc) cores, $runs runs after a warm-up."
echo
print_breakdown "Installer, start" "$marks/installer" "program entered" "form painted"
print_breakdown "Minimal program, start" "$marks/minimal" "program entered" "form painted"
print_breakdown "Minimal program with version 6 of the common controls, start" "$marks/styled" "program entered" "form painted"
print_breakdown "Installer, $breakdown_mb MB installation" "$marks/installer" "install clicked" "welcome window hidden"
print_breakdown "Minimal program, $breakdown_mb MB installation" "$marks/minimal_installation" "install clicked" "form painted"
