# What a build tree says of itself: the build settings it was configured with and where its programs
# are, from the build-tree.env that CMake writes into it (cmake/build_tree.cmake).

# build_tree_value BUILD_DIR NAME: the value of NAME (a build setting such as INSTALLER_EXE_NAME, or
# a program's target name such as installer or window_driver: its path). Fails with a message when
# the tree is not configured or builds no such thing, so that no caller goes on with an empty name.
build_tree_value() {
  local file=$1/build-tree.env line
  if [ -f "$file" ]; then
    while IFS= read -r line; do
      if [ "${line%%=*}" = "$2" ]; then
        printf '%s\n' "${line#*=}"
        return 0
      fi
    done <"$file"
    echo "${0##*/}: the build tree $1 has no $2" >&2
  else
    echo "${0##*/}: $1 is not a configured build tree (no build-tree.env); configure it with its preset" >&2
  fi
  return 1
}
