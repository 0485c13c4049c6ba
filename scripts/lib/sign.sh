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

# verify_signature SIGNED CERTIFICATE: the signature must be intact, made with the certificate that
# check_signing_certificate read, and lead to a trusted authority: one of the system's or one that
# the certificate file carries (a maker's own authority, or a test one). Whether Windows trusts
# that authority is for the user's machine to say; this proves that the signature is sound.
verify_signature() {
  local signed=$1 certificate=$2 trusted=$scratch/trusted.pem log=$scratch/verify.log leaf_hash
  { cat /etc/ssl/certs/ca-certificates.crt 2>/dev/null || true
    pkcs12_certificates "$certificate" -cacerts 2>/dev/null || true; } >"$trusted"
  leaf_hash=$(openssl x509 -outform DER <<<"$signing_certificate_pem" | sha256sum | cut -d' ' -f1)
  if ! osslsigncode verify -CAfile "$trusted" -TSA-CAfile "$trusted" -require-leaf-hash "sha256:$leaf_hash" \
      -in "$signed" >"$log" 2>&1; then
    grep -iE "fail|error|mismatch" "$log" | sed 's/^/  /' >&2
    die "the signature does not verify; if the certificate's authority is not trusted here, put the authority's certificate into $certificate"
  fi
}
