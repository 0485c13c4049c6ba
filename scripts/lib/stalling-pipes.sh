# Media files that stall a read as a scratched CD does, which a Windows program cannot make itself:
# pipes, each with a background writer. Wine cannot move or delete a pipe from a Windows program, so
# they lie where the reader opens them, outside any folder that a test rebuilds. The caller calls
# stop_stall_writers when it ends.
stall_writers=()

# stall_for_ever FILE: a pipe that a writer holds open and never writes to, so that every read of it
# waits for ever.
stall_for_ever() {
  mkdir -p "$(dirname "$1")"
  mkfifo "$1"
  sleep infinity <>"$1" &
  stall_writers+=($!)
}

# stall_until_told FILE ORDER: a pipe whose read stalls until a test asks for its bytes, and then
# ends. Its writer holds it open for reading and writing from now on, so that the reader's open
# never waits for a writer; once the test has put the file ORDER in place (the seconds to wait on
# its first line, the bytes to deliver after it), the writer waits, writes them and closes the pipe,
# and the read ends with the end of the file. A pipe with another writer still holding it never ends.
stall_until_told() {
  local order=$2
  mkdir -p "$(dirname "$1")"
  mkfifo "$1"
  {
    until [ -e "$order" ]; do sleep 0.1; done
    { read -r seconds && sleep "$seconds" && cat >&3; } <"$order"
  } 3<>"$1" &
  stall_writers+=($!)
}

stop_stall_writers() {
  local writer
  for writer in "${stall_writers[@]}"; do kill "$writer" 2>/dev/null || true; done
}
