# shellcheck disable=SC2034  # the lists are read by the scripts that source this file

# Installs the Debian packages that are missing, quietly; does nothing when all are there.
ensure_packages() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# What scripts/dist needs to build, check, sign and pack the release media: the 32-bit build, the
# executable checks (whose self-test builds x86-64 fixtures too), Authenticode signing (with a key
# in a file, or on a PKCS#11 token through OpenSSL's pkcs11 engine) and its verification against
# the system's certificate authorities, the CD image, and git, which dates the media's files by the
# commit built.
RELEASE_PACKAGES=(cmake ninja-build g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686
                  binutils-mingw-w64-x86-64 python3 osslsigncode openssl libengine-pkcs11-openssl ca-certificates
                  xorriso git)

# What building and testing the installer needs on a fresh Debian machine; the dist layer signs
# with a key made inside a software token (softhsm2, and opensc's pkcs11-tool to make the key).
BUILD_PACKAGES=("${RELEASE_PACKAGES[@]}" g++ googletest libgtest-dev wine64 fonts-wine xvfb xauth locales
                softhsm2 opensc shellcheck clang-format)

# What the layer that runs the 32-bit build in an emulated machine needs (scripts/vm-tests): the
# emulator, the guest's builder and packer, and the reader of its results.
VM_PACKAGES=(qemu-system-x86 debootstrap e2fsprogs python3)

# What the benchmark needs beyond the build (scripts/bench): NSIS, whose makensis builds the peer
# installer of the same job (tools/bench/peer_installer.nsi). Neither the product nor its tests
# need it; scripts/bench --no-peer runs without it.
BENCH_PACKAGES=(nsis)
