# release_sample DIR: a sample localised folder for release media (scripts/dist LOCALISED_DIR): each
# file says what it is, and the set 810's MediaText.dll, the file that the release media test
# changes, takes more than one read of the copy. Always the same bytes, so that the builds made
# with its list have nothing to do when nothing else changed.
release_sample() {
  local entry
  while IFS= read -r entry; do
    mkdir -p "$1/$(dirname "$entry")"
    echo "release sample $entry" >"$1/$entry"
  done <"$(dirname "${BASH_SOURCE[0]}")/../../install/media_files.txt"
  head -c 300000 <(yes "release sample 810/MediaText.dll") >"$1/810/MediaText.dll"
}
