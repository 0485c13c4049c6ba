# release_sample DIR: a sample localised folder for release media (scripts/dist LOCALISED_DIR): each
# library a small 32-bit PE DLL and the help file an ITSF file, as dist accepts them, each naming
# itself, and the set 810's MediaText.dll, the file that the release media test changes, takes more
# than one read of the copy. Always the same bytes, so that the builds made with its list have
# nothing to do when nothing else changed.
. "$(dirname "${BASH_SOURCE[0]}")/facts.sh"
release_sample() {
  local root list
  root=$(dirname "${BASH_SOURCE[0]}")/../..
  list=$(facts_list media_files.txt) || return
  python3 -B "$root/tools/pe_check/sample_media.py" "$1" "release sample" 810/MediaText.dll=300000 <<<"$list"
}

# make_release_media ROOT BUILD_DIR LOCALISED MEDIA LOG: release media from the sample folder
# LOCALISED, made by scripts/dist (its 32-bit installer built in BUILD_DIR/dist-release; test media, so
# from a working tree with changes too), with the
# installer of the wine preset built with their list of files (in BUILD_DIR/listed) in the 32-bit
# one's place: Wine here runs x86-64 programs only. The listed build's variant without
# SetDefaultDllDirectories is built there too (tests/ui/installer_without_default_dll_directories.exe).
# Its output goes to LOG, shown when it fails.
make_release_media() {
  local root=$1 build_dir=$2 localised=$3 media=$4 log=$5 exe_name
  exe_name=$(basename "$(cat "$build_dir/tests/ui/installer_path.txt")")
  if ! { "$root/scripts/dist" "$localised" "$media" --build-dir "$build_dir/dist-release" --allow-dirty &&
         (cd "$root" && cmake --preset wine -B "$build_dir/listed" -DBUILD_TESTS=ON \
            -DINSTALLER_PAYLOAD_DIR="$localised" &&
          cmake --build "$build_dir/listed" --target installer installer_without_default_dll_directories -- -j2) &&
         cp "$build_dir/listed/app/$exe_name" "$media/$exe_name" &&
         (cd "$root/tools/pe_check" && python3 -B release_list.py compare "$media/$exe_name" "$localised")
       } >"$log" 2>&1; then
    cat "$log" >&2
    return 1
  fi
}
