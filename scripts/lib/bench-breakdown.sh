# shellcheck disable=SC2154  # breakdown_mb, drive_c, work and measured_host are scripts/bench's

# scripts/bench --breakdown: where the start and the 1 MB installation (--mb 200: the 200 MB one)
# spend their time, step by step, from the timing marks of builds that note them
# (platform/timing_marks.h), the installer's next to the minimal programs'. Sourced by scripts/bench
# once its prefix, host and media are ready; the builds with marks take the place of the installer
# on the media and of the minimal programs.
media=media$breakdown_mb
{
  cmake --preset wine -B build/bench-marks -DBUILD_TESTS=OFF -DINSTALLER_TIMING_MARKS=ON \
    -DINSTALLER_PAYLOAD_DIR="$drive_c/$media/dll" &&
    cmake --build build/bench-marks --target installer minimal_window minimal_styled_window -- -j2
} >>"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; echo "bench: the build with marks failed" >&2; exit 1; }
cp "$(build_tree_value build/bench-marks installer)" "$drive_c/$media/"
cp "$(build_tree_value build/bench-marks minimal_window)" "$(build_tree_value build/bench-marks minimal_styled_window)" "$drive_c/"
measure breakdown "${measured_host[@]}" --media "$media" --mb "$breakdown_mb"
