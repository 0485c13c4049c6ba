# The guest's half of scripts/crash-tests, sourced by the job that the guest's init runs as root.
# /job holds the settings of this boot (/job/settings), the CD image, the window driver, the log's
# replayer, the device mapper's tool and a folder watcher (unpacked from Debian's packages into
# /job/tools) and the host's English files; the host's disk that the power cuts hit follows the
# job's file system on the same disk, at CRASH_DISK_OFFSET.
# Every check prints "crash-result passed NAME" or "crash-result FAILED NAME: WHY" on the console,
# where scripts/crash-tests reads it: the console outlives a power cut, the job's disk need not.
set -u
export PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
# shellcheck source=/dev/null  # written by scripts/crash-tests for each boot
. /job/settings

WINE64=/usr/lib/wine/wine64
TEST_UID=65534
SCRATCH=/var/tmp/crash
PREFIX=$SCRATCH/prefix
# The host's disk is mounted here; the registry names Z:\host\Merako 8 as the host's main path.
HOST=/host
PROGRAMS="$HOST/Merako 8/programs"
CRASH_DISK=""  # the loop device over the host's part of the job's disk (crash_job)
MEDIA=/media/cd
# The set 810's plan in the installer's order, from the lists made from the product's table: each
# target in the programs folder, with its source on the CD.
PLAN=()
while read -r set source target; do
  if [ "$set" = 810 ]; then PLAN+=("${target#programs/}:dll/$source"); fi
done </job/plans.txt
# The host's own program beside them, which no installation touches.
HOST_PROGRAM=merako8.exe
TEMPORARY_NAME=$(cat /job/temporary_name.txt)
# shellcheck source=/dev/null
. /job/host_registry.sh
MEDIA_COUNT=0

# The tools from /job/tools. The guest runs no udev: the device mapper makes its own device nodes.
export DM_DISABLE_UDEV=1
dmsetup() {
  LD_LIBRARY_PATH=/job/tools/lib/x86_64-linux-gnu /job/tools/sbin/dmsetup --noudevsync "$@" 2> >(grep -v '^Udev is running' >&2)
}

pass() { echo "crash-result passed $1"; }
fail() { echo "crash-result FAILED $1: $2"; }
note() { echo "crash-note $*"; }
uptime_s() { cut -d' ' -f1 /proc/uptime; }

as_test_user() {
  setpriv --reuid=$TEST_UID --regid=$TEST_UID --clear-groups \
    env HOME=$SCRATCH/home WINEPREFIX=$PREFIX DISPLAY=:90 "$@"
}

# The host's values (host_registry.sh, made from the tests' table of them) as a file for regedit:
# the 32-bit view is Wow6432Node of the 64-bit one, and a backslash in a value is written twice.
write_host_registry() {
  local view=HKEY_LOCAL_MACHINE\\Software\\Wow6432Node product install
  product=$view\\${HOST_PRODUCT_KEY#Software\\}
  install=$view\\${HOST_INSTALL_KEY#Software\\}
  printf 'REGEDIT4\n\n[%s]\n"%s"="%s"\n\n[%s]\n' "$product" "$HOST_APPNAME_VALUE" "$HOST_V82_APPNAME" "$install"
  printf '"%s"="%s"\n' "$HOST_LANGUAGE_VALUE" "$HOST_ENGLISH" "$HOST_UPDATE_VERSION_VALUE" "$HOST_V82_UPDATE_VERSION" \
    "$HOST_MAIN_PATH_VALUE" 'Z:\\host\\Merako 8'
}

# A copy of the image's template prefix for the test user, an X server, and the English host of
# edition 8.2 (the set 810) in the 32-bit view of the registry.
start_wine() {
  mkdir -p $SCRATCH/home $PREFIX/drive_c/windows/Fonts
  cp -a /var/lib/wine-template/prefix/. $PREFIX/
  cp /usr/share/wine/fonts/{tahoma,tahomabd,symbol,marlett}.ttf $PREFIX/drive_c/windows/Fonts/ 2>/dev/null
  write_host_registry >$SCRATCH/host.reg
  chown -R $TEST_UID:$TEST_UID $SCRATCH
  # One Wine server for the whole boot: each program then starts without starting one.
  as_test_user /usr/lib/wine/wineserver64 -p
  Xvfb :90 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  for _ in $(seq 100); do [ -e /tmp/.X11-unix/X90 ] && break; sleep 0.1; done
  as_test_user $WINE64 reg import 'Z:\var\tmp\crash\host.reg' >/dev/null 2>&1
}

# drive_installer STEP...: runs the installer from the CD under the window driver; its report goes to
# standard output, one line each. A loaded machine may take the emulated installer longer than the
# driver's minute to show its window; the driver then ends it before it did anything, and it is
# started once more. run_driver streams the report as it comes, for what must happen at a line.
drive_installer() {
  local report
  report=$(run_driver "$@")
  [ "$report" = "driver: timed out waiting for a window" ] && report=$(run_driver "$@")
  echo "$report"
}
run_driver() {
  as_test_user $WINE64 /job/bin/window_driver.exe "Z:\\media\\cd\\$EXE_NAME" "$@" 2>/dev/null | tr -d '\r'
}

# make_host DEVICE [MKFS_OPTION...]: a new ext4 file system on DEVICE, mounted as the host's disk with
# noauto_da_alloc (so that it does not flush a file renamed over another by itself and hide a
# missing flush), holding the English host.
make_host() {
  local device=$1
  shift
  mkfs.ext4 -q -F -m 0 "$@" "$device"
  mount_host "$device"
  mkdir -p "$PROGRAMS"
  cp /job/english/* "$PROGRAMS/"
  chown -R $TEST_UID:$TEST_UID "$HOST/Merako 8"
  sync
}

mount_host() { mkdir -p $HOST && mount -o noauto_da_alloc "$1" $HOST; }
unmount_host() { umount $HOST; }

# mount_media [error SECTOR COUNT]: the CD image through a device-mapper device, with an error
# segment over COUNT sectors from SECTOR when asked; mounted at /media/cd.
mount_media() {
  local loop sectors table
  loop=$(losetup -r -f --show /job/media.iso)
  # A name of its own each time: a device that a lazy unmount still held cannot be in the way.
  MEDIA_LOOP=$loop MEDIA_DEVICE=cd$((++MEDIA_COUNT))
  sectors=$(blockdev --getsz "$loop")
  if [ "${1:-}" = error ]; then
    local from=$2 count=$3
    table="0 $from linear $loop 0
$from $count error
$((from + count)) $((sectors - from - count)) linear $loop $((from + count))"
  else
    table="0 $sectors linear $loop 0"
  fi
  echo "$table" | dmsetup create $MEDIA_DEVICE
  mkdir -p $MEDIA
  mount -t iso9660 -o ro /dev/mapper/$MEDIA_DEVICE $MEDIA
  # The installer is in memory before the disc goes: what is tested is its copy, not Wine's paging.
  cat "$MEDIA/$EXE_NAME" >/dev/null
}

# take_media_away: every read of the CD fails from now on, as with a disc taken out of the drive.
take_media_away() {
  dmsetup load "$MEDIA_DEVICE" --table "0 $(blockdev --getsz "/dev/mapper/$MEDIA_DEVICE") error"
  dmsetup resume "$MEDIA_DEVICE"
}

unmount_media() {
  umount -l "$MEDIA"
  dmsetup remove --retry "$MEDIA_DEVICE"
  losetup -d "$MEDIA_LOOP"
}

# host_problems EXPECT TEMPORARIES: every way in which the programs folder differs from what it
# must be, one a line: each target its old file, its new one, or either (EXPECT old, new or
# old-or-new); the host's program as it was; no other file but, where TEMPORARIES is allowed, the
# installer's temporary files.
host_problems() {
  local expect=$1 temporaries=$2 entry target source file is_old is_new name
  for entry in "${PLAN[@]}"; do
    target=${entry%%:*} source=${entry#*:} file="$PROGRAMS/$target"
    if [ ! -f "$file" ]; then echo "$target is missing"; continue; fi
    is_old=false is_new=false
    cmp -s "$file" "/job/english/$target" && is_old=true
    cmp -s "$file" "$MEDIA/$source" && is_new=true
    case $expect in
      old) $is_old || echo "$target is not its old file ($(stat -c %s "$file") bytes$($is_new && echo ', the new one'))" ;;
      new) $is_new || echo "$target is not its new file ($(stat -c %s "$file") bytes$($is_old && echo ', the old one'))" ;;
      old-or-new) $is_old || $is_new || echo "$target is neither its old file nor its new one ($(stat -c %s "$file") bytes)" ;;
    esac
  done
  cmp -s "$PROGRAMS/$HOST_PROGRAM" "/job/english/$HOST_PROGRAM" || echo "the host's $HOST_PROGRAM changed"
  while IFS= read -r name; do
    [ -f "/job/english/$name" ] && continue
    if [[ $name =~ $TEMPORARY_NAME ]]; then
      [ "$temporaries" = allowed ] || echo "temporary file $name left ($(stat -c %s "$PROGRAMS/$name") bytes)"
    else
      echo "foreign file $name"
    fi
  done < <(ls -A "$PROGRAMS")
}

# check_host NAME EXPECT TEMPORARIES: one result for the host_problems of the programs folder.
check_host() {
  local problems
  problems=$(host_problems "$2" "$3")
  if [ -z "$problems" ]; then pass "$1"; else fail "$1" "$(paste -sd ';' <<<"$problems")"; fi
}

# check_failure NAME NUMBER REPORT: the driver's report shows the installer's message with the run-time
# error NUMBER (an extended regular expression: 57|71 for either), and its end with exit code 2.
check_failure() {
  local name=$1 number=$2 report=$3
  local what="$name: the installer reports error ${number//|/ or }"
  if grep -Eq "^  text: .* s číslem ($number)\$" <<<"$report" && grep -qx 'exit 2' <<<"$report"; then
    pass "$what"
  else
    fail "$what" "the driver saw: $(paste -sd '|' <<<"$report")"
  fi
}

# check_completion NAME REPORT: the installation ran to its completion window and ended with 0.
check_completion() {
  if grep -q '^completed ' <<<"$2" && grep -qx 'exit 0' <<<"$2"; then pass "$1"
  else fail "$1" "the driver saw: $(paste -sd '|' <<<"$2")"
  fi
}

# fill_host ROOM: a file outside the programs folder takes all but ROOM bytes of the host's disk.
fill_host() {
  local available
  available=$(df -B1 --output=avail $HOST | tail -n 1)
  fallocate -l $((available - $1)) $HOST/filler
  sync
}

# The disk fills up: on a small file system of its own, once during the first file of the plan
# (1.5 MB, with 0.7 MB free) and once at a later one (2.1 MB free: the first file fits, not the
# second). The installer reports 61 and leaves the host as it was, without a temporary file.
full_disk_cases() {
  local case room report
  for case in "during the first file:700000" "at the second file:2100000"; do
    room=${case#*:}
    truncate -s 16M $SCRATCH/small.img
    make_host $SCRATCH/small.img
    fill_host "$room"
    mount_media
    report=$(drive_installer start tick install ok)
    check_failure "full disk ${case%%:*}" 61 "$report"
    check_host "full disk ${case%%:*}: the host as it was, no temporary file" old none
    unmount_media
    unmount_host
    rm -f $SCRATCH/small.img
  done
}

# on_temporary COUNT COMMAND...: in the background, runs COMMAND with the file's name once the
# COUNT-th temporary file has appeared in the programs folder. Returns once the folder is watched.
on_temporary() {
  local count=$1
  shift
  watch_programs
  while read -r event name; do
    [ "$event" = CREATE ] && [[ $name =~ $TEMPORARY_NAME ]] && count=$((count - 1))
    if [ "$count" = 0 ]; then "$@" "$name"; break; fi
  done <$SCRATCH/events &
  wait_for_watch
}

# on_rename COUNT COMMAND...: the same once the COUNT-th target has been renamed into place.
on_rename() {
  local count=$1
  shift
  watch_programs
  while read -r event name; do
    [ "$event" = MOVED_TO ] && [ -f "/job/english/$name" ] && count=$((count - 1))
    if [ "$count" = 0 ]; then "$@"; break; fi
  done <$SCRATCH/events &
  wait_for_watch
}

# watch_programs: starts the watcher, which writes "EVENT NAME" into $SCRATCH/events for every file
# made in or renamed into the programs folder.
watch_programs() {
  rm -f $SCRATCH/events $SCRATCH/watch.log
  mkfifo $SCRATCH/events
  LD_LIBRARY_PATH=/job/tools/usr/lib/x86_64-linux-gnu /job/tools/usr/bin/inotifywait -m -e create -e moved_to \
    --format '%e %f' "$PROGRAMS" >$SCRATCH/events 2>$SCRATCH/watch.log &
  WATCH_PID=$!
}
wait_for_watch() {
  for _ in $(seq 200); do grep -q 'Watches established' $SCRATCH/watch.log 2>/dev/null && return; sleep 0.05; done
}
stop_watch() { kill "$WATCH_PID" 2>/dev/null; wait "$WATCH_PID" 2>/dev/null; }

# The CD cannot be read: an error segment over part of one library's data, and a disc taken out
# while the first file of the plan is read (when its temporary file appears: the machine may be
# loaded and slow to answer, and the 4.4 MB still to read leave time enough). The installer reports a device error and leaves the
# host as it was, without a temporary file. The kernel answers both with EIO, which Wine gives as
# "not ready" (21, run-time error 71, "Disk není připraven"), as Windows does for a disc taken out;
# Windows gives a scratched disc's CRC error (23) as 57. Either is a device error.
unreadable_media_cases() {
  local report middle=$((DAMAGED_LBA * 4 + DAMAGED_BLOCKS * 2))
  make_host "$CRASH_DISK"
  mount_media error "$middle" 64
  report=$(drive_installer start tick install ok)
  check_failure "scratched CD" '57|71' "$report"
  check_host "scratched CD: the host as it was, no temporary file" old none
  unmount_media
  unmount_host

  make_host "$CRASH_DISK"
  mount_media
  on_temporary 1 take_media_away_now
  report=$(drive_installer start tick install ok)
  stop_watch
  check_failure "CD taken out" '57|71' "$report"
  check_host "CD taken out: the host as it was, no temporary file" old none
  unmount_media
  unmount_host
}
take_media_away_now() { take_media_away; note "CD taken out when $1 appeared, at $(uptime_s) s"; }

# Every state that a power cut could leave, not only some: one installation runs on a disk behind
# dm-log-writes, which records every write and flush that reaches it; each state that
# replay_log names (every flush point, and after each the writes that the disk may still have
# lost) is written onto a copy of the disk as it was before, mounted (the journal replayed) and
# checked: every target its old file or its new one, nothing but the installer's temporary files
# besides; every target new in the states that hold the mark made when the completion window was
# shown; and in the last state no temporary file either.
every_crash_state_case() {
  if ! modprobe dm-log-writes 2>/dev/null; then
    note "the guest's kernel has no dm-log-writes: the states of a crash are not replayed"
    return
  fi
  local disk=$SCRATCH/lw-disk.img log=$SCRATCH/lw-log.img disk_loop log_loop report
  truncate -s 32M $disk
  truncate -s 256M $log
  # Everything made at once, so that no background initialisation writes during the record.
  make_host $disk -E lazy_itable_init=0,lazy_journal_init=0
  unmount_host
  cp $disk $SCRATCH/lw-base.img
  disk_loop=$(losetup -f --show $disk)
  log_loop=$(losetup -f --show $log)
  dmsetup create lw --table "0 $(blockdev --getsz "$disk_loop") log-writes $disk_loop $log_loop"
  mount_host /dev/mapper/lw
  mount_media
  report=$(run_driver start tick install finish | while IFS= read -r line; do
    [[ $line == completed* ]] && dmsetup message lw 0 mark completed >/dev/null
    echo "$line"
  done)
  check_completion "recorded installation completes" "$report"
  unmount_host
  dmsetup remove lw
  losetup -d "$disk_loop" "$log_loop"
  check_every_state $log $SCRATCH/lw-base.img
  unmount_media
  rm -f $disk $log $SCRATCH/lw-*.img
}

# check_every_state LOG BASE: one result for each state that breaks an invariant, naming it and the
# file; one for all the states that keep them. The states with nothing left out (each flush point,
# the end) are all checked; those with a write lost after a flush point follow, as long as
# CRASH_STATE_SECONDS (default 300) last, so that a slow machine keeps the layer's time.
check_every_state() {
  local log=$1 base=$2 listed=$SCRATCH/lw-states started=$SECONDS total
  CHECKED=0 BROKEN=0
  /job/bin/replay_log states "$log" ${CRASH_STATES:+all} >$listed
  total=$(wc -l <$listed)
  check_states "$log" "$base" "" < <(awk '$4 == -1' $listed)
  check_states "$log" "$base" $((SECONDS + ${CRASH_STATE_SECONDS:-300})) < <(awk '$4 != -1' $listed)
  note "crash states: $CHECKED of $total checked, $BROKEN broken, in $((SECONDS - started)) s"
  if [ "$BROKEN" -gt 10 ]; then
    fail "crash states" "$((BROKEN - 10)) more of the $CHECKED states checked broken"
  elif [ "$CHECKED" -le 1 ]; then
    fail "crash states" "the record gave no states to check"
  elif [ "$BROKEN" = 0 ]; then
    pass "every crash state checked of the recorded installation ($CHECKED of $total) keeps the invariants"
  fi
}

# check_states LOG BASE [DEADLINE]: checks the states read from standard input (replay_log's lines,
# their cursors never going down) until DEADLINE (in $SECONDS), counting into CHECKED and BROKEN.
check_states() {
  local log=$1 deadline=$3 cursor=$SCRATCH/lw-cursor.img state=$SCRATCH/lw-state.img at=0
  local name cursor_end end skip mark expect temporaries problems
  cp "$2" $cursor
  while read -r name cursor_end end skip mark; do
    [ -n "$deadline" ] && [ "$SECONDS" -ge "$deadline" ] && break
    if [ "$cursor_end" -gt "$at" ]; then /job/bin/replay_log apply "$log" $cursor "$at" "$cursor_end"; at=$cursor_end; fi
    cp $cursor $state
    [ "$end" -gt "$at" ] && /job/bin/replay_log apply "$log" $state "$at" "$end" "$skip"
    expect=old-or-new temporaries=allowed
    [ "$mark" = completed ] && expect=new
    [ "$name" = end ] && temporaries=none
    CHECKED=$((CHECKED + 1))
    [ $((CHECKED % 50)) = 0 ] && echo "crash: $CHECKED crash states checked at $(uptime_s) s"
    if mount -o noauto_da_alloc $state $HOST 2>/dev/null; then
      problems=$(host_problems $expect $temporaries)
      umount $HOST
    else
      problems="the file system cannot be mounted"
    fi
    [ -n "$problems" ] || continue
    BROKEN=$((BROKEN + 1))
    # The first few are told one by one; a fault usually breaks many states alike.
    [ "$BROKEN" -le 10 ] && fail "crash state $name (entries before $end, without $skip)" "$(paste -sd ';' <<<"$problems")"
  done
}

# cut_power: the power goes out now: the guest restarts at once without writing its caches, and the
# emulator, told not to restart, stops.
cut_power() {
  echo "crash-ended with the power cut of seed $CUT_SEED ($CUT_MOMENT) at $(uptime_s) s"
  echo b >/proc/sysrq-trigger
  sleep 60
}

# cut_at_moment: runs the installer on the English host and cuts the power at the moment that the
# seed picked (scripts/crash-tests: crash_moment).
cut_at_moment() {
  local kind count delay last_size
  read -r kind count delay <<<"$CUT_MOMENT"
  last_size=$(stat -c %s "$MEDIA/${PLAN[${#PLAN[@]} - 1]#*:}")
  case $kind in
    reading) on_temporary "$count" cut_after "$delay" ;;
    phases) on_temporary "$count" cut_when_whole "$last_size" ;;
    rename) on_rename "$count" cut_after "$delay" ;;
  esac
  run_driver start tick install finish | while IFS= read -r line; do
    note "seed $CUT_SEED: driver: $line"
    [ "$kind" = completed ] && [[ $line == completed* ]] && cut_after "$delay"
  done
  fail "seed $CUT_SEED ($CUT_MOMENT)" "its moment never came: the installation ran to its end"
}
cut_after() { sleep "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))"; cut_power; }
# cut_when_whole SIZE NAME: cuts once the temporary file NAME has SIZE bytes, or has been renamed.
cut_when_whole() {
  local size
  while size=$(stat -c %s "$PROGRAMS/$2" 2>/dev/null) && [ "$size" -lt "$1" ]; do sleep 0.005; done
  cut_power
}

# check_after_cut: what the last boot's cut left: every target its old file or its new one (its new
# one after the completion window, which told the user that the installation was done), nothing
# but the installer's temporary files besides; then the next run from the same CD completes and
# leaves every target new and no temporary file.
check_after_cut() {
  local name="seed $CHECK_SEED ($CHECK_MOMENT)" expect=old-or-new report
  [[ $CHECK_MOMENT == completed* ]] && expect=new
  mount_host "$CRASH_DISK"
  mount_media
  note "$name: left $(find "$PROGRAMS" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | paste -sd ' ')"
  check_host "$name: after the cut every target is its old or new file, nothing foreign" "$expect" allowed
  report=$(drive_installer start tick install finish)
  check_completion "$name: the next run completes" "$report"
  check_host "$name: after the next run every target is new, no temporary file" new none
}

# Puts the host back in English for the next cut, durably.
reset_host() {
  cp /job/english/* "$PROGRAMS/"
  chown -R $TEST_UID:$TEST_UID "$HOST/Merako 8"
  sync
}

crash_job() {
  modprobe -a loop dm-mod 2>/dev/null
  echo "crash: guest job started at $(uptime_s) s"
  CRASH_DISK=$(losetup -f --show --direct-io=on -o "$CRASH_DISK_OFFSET" --sizelimit "$CRASH_DISK_BYTES" /dev/vdb)
  start_wine
  echo "crash: wine ready at $(uptime_s) s"
  if [ -n "${FAULTS:-}" ]; then
    full_disk_cases
    unreadable_media_cases
    every_crash_state_case
  fi
  if [ -n "${CHECK_SEED:-}" ]; then
    check_after_cut
    if [ -n "${CUT_SEED:-}" ]; then reset_host; fi
  elif [ -n "${CUT_SEED:-}" ]; then
    make_host "$CRASH_DISK"
    mount_media
  fi
  if [ -n "${CUT_SEED:-}" ]; then
    cut_at_moment
  fi
  echo "crash-ended at $(uptime_s) s"
}
