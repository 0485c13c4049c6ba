# Authenticode signing of the release executable with osslsigncode. The certificate is looked at
# before anything is signed, so that a wrong password, a certificate that is not for signing code
# or one that has expired is named as such; the signature is verified right after signing.
#
# The password lives in a shell variable only. The tools read it from a pipe on descriptor 3,
# never from their command line, which every user of the machine can read (ps), and it is never
# printed. The caller defines die MESSAGE and sets scratch to a private scratch folder.

signing_password=""
signing_certificate_pem=""

# read_signing_password CERTIFICATE PASSWORD_FILE: the first line of PASSWORD_FILE or, when that
# is empty, of standard input (asked for without echo on a terminal).
read_signing_password() {
  local certificate=$1 file=$2
  if [ -n "$file" ]; then
    [ -f "$file" ] && [ -r "$file" ] || die "cannot read the password file $file"
    IFS= read -r signing_password <"$file" || true
  elif [ -t 0 ]; then
    IFS= read -rs -p "Password for $certificate: " signing_password || true
    echo >&2
  else
    IFS= read -r signing_password || true
  fi
  signing_password=${signing_password%$'\r'}
  [ -n "$signing_password" ] \
    || die "no password for $certificate: give it in --password-file FILE or on standard input"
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

# check_signing_certificate CERTIFICATE: reads the certificate that signs out of the PKCS#12
# file and refuses one that cannot sign code today.
check_signing_certificate() {
  local certificate=$1 errors=$scratch/openssl.log
  [ -f "$certificate" ] && [ -r "$certificate" ] || die "cannot read the certificate file $certificate"
  if ! signing_certificate_pem=$(pkcs12_certificates "$certificate" -clcerts 2>"$errors"); then
    grep -qi "invalid password" "$errors" && die "wrong password for $certificate"
    sed 's/^/  /' "$errors" >&2
    die "$certificate is not a PKCS#12 certificate file that openssl can read"
  fi
  grep -q "BEGIN CERTIFICATE" <<<"$signing_certificate_pem" || die "$certificate holds no certificate with a key"
  openssl x509 -noout -ext extendedKeyUsage <<<"$signing_certificate_pem" 2>/dev/null | grep -q "Code Signing" \
    || die "the certificate in $certificate is not for code signing (code signing is not among its extended key usages)"
  openssl x509 -noout -checkend 0 <<<"$signing_certificate_pem" >/dev/null \
    || die "the certificate in $certificate expired on $(openssl x509 -noout -enddate <<<"$signing_certificate_pem" | cut -d= -f2)"
}

# sign_executable CERTIFICATE UNSIGNED SIGNED DESCRIPTION URL TIMESTAMP_URL: writes SIGNED, a copy
# of UNSIGNED with a SHA-256 Authenticode signature whose description and web address are those
# given. A TIMESTAMP_URL that is not empty names an RFC 3161 time-stamp server, whose stamp keeps
# the signature valid after the certificate expires.
sign_executable() {
  local certificate=$1 unsigned=$2 signed=$3 description=$4 url=$5 timestamp=$6 log=$scratch/sign.log
  local options=(sign -pkcs12 "$certificate" -readpass /dev/fd/3 -h sha256 -n "$description" -i "$url")
  [ -n "$timestamp" ] && options+=(-ts "$timestamp")
  if ! with_password osslsigncode "${options[@]}" -in "$unsigned" -out "$signed" >"$log" 2>&1; then
    sed 's/^/  /' "$log" >&2
    grep -q "timestamping failed" "$log" && die "the time-stamp server $timestamp gave no time stamp"
    die "osslsigncode could not sign with $certificate"
  fi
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
