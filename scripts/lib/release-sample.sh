# release_sample DIR: a sample localised folder for release media (scripts/dist LOCALISED_DIR): each
# file says what it is, and the set 810's MediaText.dll, the file that the release media test
# changes, takes more than one read of the copy. Always the same bytes, so that the builds made
# with its list have nothing to do when nothing else changed.
release_sample() {
  local entry
  for entry in merako.chm {trial,810,8312}/{MainTextEN,MediaText,CaptionTextEn}.dll {8518,86}/{MainTextEN,CaptionTextEn}.dll; do
    mkdir -p "$1/$(dirname "$entry")"
    echo "release sample $entry" >"$1/$entry"
  done
  head -c 300000 <(yes "release sample 810/MediaText.dll") >"$1/810/MediaText.dll"
}
