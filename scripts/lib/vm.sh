# Booting the emulated machine that scripts/vm-image builds. Source it; the caller's EXIT trap calls
# vm_stop, so no emulator outlives the script however it ends.

_VM_QEMU_PID=""
_VM_TAIL_PID=""

# vm_boot IMAGE_DIR JOB_IMG CONSOLE TIME_LIMIT [ROOT_OPTIONS]: boots the guest with JOB_IMG as its
# second disk (the guest's init runs the job on it and powers off), shows the guest's console as it
# goes and keeps it in CONSOLE. ROOT_OPTIONS (default snapshot=on: the image never changes) go to
# the root disk. Returns 0 when the guest powered off, 1 when TIME_LIMIT seconds ran out first.
vm_boot() {
  local image_dir=$1 job_img=$2 console=$3 time_limit=$4 root_options=${5:-snapshot=on}
  : >"$console"
  local started=$SECONDS
  qemu-system-x86_64 -accel tcg,thread=multi -smp 2 -m 4G -display none -monitor none -no-reboot -nic none \
    -serial "file:$console" \
    -kernel "$image_dir/vmlinuz" -initrd "$image_dir/initrd.img" \
    -append "root=/dev/vda rw console=ttyS0 quiet init=/sbin/vm-init" \
    -drive "file=$image_dir/rootfs.img,if=virtio,format=raw,$root_options" \
    -drive "file=$job_img,if=virtio,format=raw" </dev/null &
  _VM_QEMU_PID=$!
  tail -n +1 -f "$console" &
  _VM_TAIL_PID=$!
  local finished=0
  while kill -0 "$_VM_QEMU_PID" 2>/dev/null; do
    if [ $((SECONDS - started)) -ge "$time_limit" ]; then
      finished=1
      break
    fi
    sleep 2
  done
  # The console's reader polls once a second: let it show the guest's last lines.
  [ $finished = 0 ] && sleep 1
  vm_stop
  return $finished
}

# vm_stop: ends the emulator and the console's reader, if they still run.
vm_stop() {
  local pid
  for pid in "$_VM_QEMU_PID" "$_VM_TAIL_PID"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  _VM_QEMU_PID=""
  _VM_TAIL_PID=""
}
