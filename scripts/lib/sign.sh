# Authenticode signing of the release executable with osslsigncode. The certificate is looked at
# before anything is signed, so that a wrong password, a certificate that is not for signing code
# or one that has expired is named as such; the signature is verified right after signing.
#
# The password lives in a shell variable only. The tools read it from a pipe on descriptor 3,
# never from their command line, which every user of the machine can read (ps), and it is never
# printed. The caller defines die MESSAGE and sets scratch to a private scratch folder.

signing_password=""
signing_certificate_pem=""
# The options that name the key to osslsigncode: a PKCS#12 file, or a key on a PKCS#11 token.
signing_key_options=()
# What signs, in messages: the certificate file, or the token's key.
signing_key_name=""
# A certificate on the token (a pkcs11: URI) is read out of the first signature made with it.
token_certificate_uri=""
token_module=""

# read_signing_password WHAT PASSWORD_FILE: the first line of PASSWORD_FILE or, when that is empty,
# of standard input (asked for without echo on a terminal). WHAT names it: "password for X", "PIN
# for X".
read_signing_password() {
  local what=$1 file=$2
  if [ -n "$file" ]; then
    [ -f "$file" ] && [ -r "$file" ] || die "cannot read the password file $file"
    IFS= read -r signing_password <"$file" || true
  elif [ -t 0 ]; then
    IFS= read -rs -p "${what^}: " signing_password || true
    echo >&2
  else
    IFS= read -r signing_password || true
  fi
  signing_password=${signing_password%$'\r'}
  [ -n "$signing_password" ] || die "no $what: give it in --password-file FILE or on standard input"
}

# with_password COMMAND...: runs COMMAND with the password to be read from descriptor 3.
with_password() {
  "$@" 3< <(printf '%s' "$signing_password")
}

# pkcs12_certificates CERTIFICATE OPTION: the certificates of the PKCS#12 file that OPTION picks
# (-clcerts: the one with the key; -cacerts: the authorities), in PEM.
pkcs12_certificates() {
  # -legacy: files exported by older Windows are encrypted with RC2, which OpenSSL 3 keeps in its
  # legacy provider; newer files read as well with it.
  with_password openssl pkcs12 -legacy -in "$1" -passin fd:3 -nokeys "$2"
}

# check_certificate_use SOURCE: refuses signing_certificate_pem, read from SOURCE, unless it is
# meant for code signing and has not expired.
check_certificate_use() {
  openssl x509 -noout -ext extendedKeyUsage <<<"$signing_certificate_pem" 2>/dev/null | grep -q "Code Signing" \
    || die "the certificate in $1 is not for code signing (code signing is not among its extended key usages)"
  openssl x509 -noout -checkend 0 <<<"$signing_certificate_pem" >/dev/null \
    || die "the certificate in $1 expired on $(openssl x509 -noout -enddate <<<"$signing_certificate_pem" | cut -d= -f2)"
}

# use_certificate_file CERTIFICATE: signs with the key of a PKCS#12 file; reads the certificate
# that signs out of it and refuses one that cannot sign code today.
use_certificate_file() {
  # shellcheck disable=SC2154  # scratch is the sourcing script's folder for passing files
  local certificate=$1 errors=$scratch/openssl.log
  [ -f "$certificate" ] && [ -r "$certificate" ] || die "cannot read the certificate file $certificate"
  if ! signing_certificate_pem=$(pkcs12_certificates "$certificate" -clcerts 2>"$errors"); then
    grep -qi "invalid password" "$errors" && die "wrong password for $certificate"
    sed 's/^/  /' "$errors" >&2
    die "$certificate is not a PKCS#12 certificate file that openssl can read"
  fi
  grep -q "BEGIN CERTIFICATE" <<<"$signing_certificate_pem" || die "$certificate holds no certificate with a key"
  check_certificate_use "$certificate"
  signing_key_options=(-pkcs12 "$certificate")
  signing_key_name=$certificate
}

# use_token MODULE KEY_URI CERTIFICATE: signs with a key that never leaves its PKCS#11 token, through
# OpenSSL's pkcs11 engine and the token's MODULE. CERTIFICATE is a PEM file (the signing
# certificate first, then any of its chain) or a pkcs11: URI of the certificate on the token. A
# PIN belongs in --password-file or standard input: a URI that carries one is refused, as every
# user of the machine can read a command line.
use_token() {
  local module=$1 key=$2 certificate=$3 engine
  [ -f "$module" ] && [ -r "$module" ] || die "cannot read the PKCS#11 module $module"
  [[ $key == pkcs11:* ]] || die "--pkcs11-key takes a pkcs11: URI, not $key"
  [[ "$key $certificate" != *pin-value=* && "$key $certificate" != *pin-source=* ]] \
    || die "a pkcs11: URI must not carry the PIN; give it in --password-file FILE or on standard input"
  engine=$(openssl version -e | sed -E 's/^ENGINESDIR: "(.*)"$/\1/')/pkcs11.so
  [ -f "$engine" ] || die "OpenSSL's pkcs11 engine is missing ($engine; Debian's libengine-pkcs11-openssl)"
  signing_key_options=(-pkcs11engine "$engine" -pkcs11module "$module" -key "$key")
  signing_key_name=$key
  token_module=$module
  if [[ $certificate == pkcs11:* ]]; then
    token_certificate_uri=$certificate
    signing_key_options+=(-pkcs11cert "$certificate")
    return
  fi
  [ -f "$certificate" ] && [ -r "$certificate" ] || die "cannot read the certificate file $certificate"
  signing_certificate_pem=$(openssl x509 -in "$certificate" 2>/dev/null) \
    || die "$certificate is not a PEM certificate (--pkcs11-cert takes a PEM file or a pkcs11: URI)"
  check_certificate_use "$certificate"
  signing_key_options+=(-certs "$certificate")
}

# check_timestamp_choice TIMESTAMP_URL NO_TIMESTAMP: a signature for customers, made with a
# certificate that the test authority did not issue, lapses with the certificate unless it is
# time-stamped; without TIMESTAMP_URL it is refused unless NO_TIMESTAMP (--no-timestamp) is true.
# Does nothing while the certificate is not yet known (one on a token is read after signing).
check_timestamp_choice() {
  local issuer
  [ -n "$signing_certificate_pem" ] && [ -z "$1" ] && ! $2 || return 0
  issuer=$(openssl x509 -noout -issuer -nameopt RFC2253 <<<"$signing_certificate_pem")
  [ "$issuer" != "issuer=CN=$TEST_AUTHORITY_NAME" ] || return 0
  die "a signature by $signing_key_name without a time stamp stops verifying when the certificate" \
    "expires on $(openssl x509 -noout -enddate <<<"$signing_certificate_pem" | cut -d= -f2);" \
    "give --timestamp URL, or --no-timestamp if that is meant"
}

# signing_problem LOG TIMESTAMP_URL: why osslsigncode could not sign, in a sentence.
signing_problem() {
  local log=$1 timestamp=$2
  if grep -q "timestamping failed" "$log"; then echo "the time-stamp server $timestamp gave no time stamp"
  elif grep -q "Unable to load module" "$log"; then echo "cannot load the PKCS#11 module $token_module"
  elif grep -q "PIN incorrect" "$log"; then echo "wrong PIN for $signing_key_name"
  elif grep -q "PIN locked" "$log"; then echo "the PIN of the token of $signing_key_name is locked"
  elif grep -q "private key was not found" "$log"; then echo "no private key at $signing_key_name on the token"
  elif grep -q "certificate was not found" "$log"; then echo "no certificate at $token_certificate_uri on the token"
  else echo "osslsigncode could not sign with $signing_key_name"
  fi
}

# sign_executable UNSIGNED SIGNED DESCRIPTION URL TIMESTAMP_URL: writes SIGNED, a copy of UNSIGNED
# with a SHA-256 Authenticode signature made with the key chosen by use_certificate_file or
# use_token, whose description and web address are those given. A TIMESTAMP_URL that is not empty
# names an RFC 3161 time-stamp server, whose stamp keeps the signature valid after the certificate
# expires. A certificate on the token is then read out of the signature and checked.
sign_executable() {
  local unsigned=$1 signed=$2 description=$3 url=$4 timestamp=$5 log=$scratch/sign.log
  local options=(sign "${signing_key_options[@]}" -readpass /dev/fd/3 -h sha256 -n "$description" -i "$url")
  [ -n "$timestamp" ] && options+=(-ts "$timestamp")
  if ! with_password osslsigncode "${options[@]}" -in "$unsigned" -out "$signed" >"$log" 2>&1; then
    sed 's/^/  /' "$log" >&2
    die "$(signing_problem "$log" "$timestamp")"
  fi
  if [ -n "$token_certificate_uri" ]; then
    signing_certificate_pem=$(signature_certificate "$signed")
    check_certificate_use "$token_certificate_uri"
  fi
}

# signing_chain: the authorities' certificates that came with the signing certificate, in PEM:
# those of the PKCS#12 file, or those after the first in a PEM file given for a token's key.
signing_chain() {
  if [ "${signing_key_options[0]}" = -pkcs12 ]; then
    pkcs12_certificates "${signing_key_options[1]}" -cacerts 2>/dev/null || true
  elif [ -z "$token_certificate_uri" ]; then
    awk '/BEGIN CERTIFICATE/ { count++ } count > 1' "${signing_key_options[-1]}"
  fi
}

# signature_certificate SIGNED: the certificate that the signature carries, in PEM: the token's
# own, as osslsigncode adds no other to a signature made with -pkcs11cert.
signature_certificate() {
  osslsigncode extract-signature -in "$1" -out "$scratch/signature.der" >/dev/null 2>&1 \
    && openssl pkcs7 -inform DER -in "$scratch/signature.der" -print_certs 2>/dev/null \
      | sed -n '/BEGIN CERTIFICATE/,/END CERTIFICATE/p'
}

# trusted_authorities EXTRA...: writes $scratch/trusted.pem, the authorities that a signature may
# lead to: the system's (ca-certificates), the file given with --ca, and any EXTRA PEM text.
trusted_authorities() {
  local ca_file=$1
  shift
  { cat /etc/ssl/certs/ca-certificates.crt 2>/dev/null || true
    [ -z "$ca_file" ] || cat "$ca_file"
    printf '%s\n' "$@"; } >"$scratch/trusted.pem"
  echo "$scratch/trusted.pem"
}

# check_ca_file FILE: the file given with --ca holds at least one certificate.
check_ca_file() {
  [ -f "$1" ] && [ -r "$1" ] || die "cannot read the authorities' file $1"
  openssl x509 -noout -in "$1" 2>/dev/null || die "$1 holds no PEM certificate (--ca takes authorities' certificates in PEM)"
}

# signature_problem LOG EXE: why osslsigncode's verification of EXE failed, in a sentence.
signature_problem() {
  if grep -q "No signature found" "$1"; then
    echo "$2 is not signed (--unsigned ships it so on purpose)"
  elif grep -q "MISMATCH" "$1"; then
    echo "the signature of $2 does not match its content (changed after signing)"
  elif grep -qE "unable to get (local )?issuer certificate|self-signed certificate" "$1"; then
    echo "the signature of $2 leads to no trusted authority; give the authority's certificate with --ca FILE"
  elif grep -q "certificate has expired" "$1"; then
    echo "the signature of $2 was made with an expired certificate and carries no time stamp"
  else
    echo "the signature of $2 does not verify"
  fi
}

# verify_signature SIGNED CA_FILE [AUTHORITIES_PEM]: the signature must be intact and lead to a
# trusted authority: one of the system's, one in CA_FILE (--ca) or one in AUTHORITIES_PEM (those
# that a certificate file carries: a maker's own authority, or a test one). When
# signing_certificate_pem is set, it must have been made with that certificate. Whether Windows
# trusts that authority is for the user's machine to say; this proves that the signature is sound.
verify_signature() {
  local signed=$1 trusted log=$scratch/verify.log
  trusted=$(trusted_authorities "$2" "${3:-}")
  local options=(verify -CAfile "$trusted" -TSA-CAfile "$trusted")
  if [ -n "$signing_certificate_pem" ]; then
    options+=(-require-leaf-hash "sha256:$(openssl x509 -outform DER <<<"$signing_certificate_pem" | sha256sum | cut -d' ' -f1)")
  fi
  if ! osslsigncode "${options[@]}" -in "$signed" >"$log" 2>&1; then
    grep -iE "fail|error|mismatch|no signature" "$log" | sed 's/^/  /' >&2
    die "$(signature_problem "$log" "$signed")"
  fi
}
