# Throwaway certificates for trying and testing the signing of the release media: a certificate
# authority of its own and code-signing certificates that it issues, all made with openssl. A
# signature made with them verifies only against this authority; never ship one.

# The test authority's name. dist knows a certificate that it issued as one for trials, whose
# signature may go without a time stamp.
TEST_AUTHORITY_NAME="Test release authority"

# make_test_authority DIR [NAME]: DIR/ca.crt and DIR/ca.key, a certificate authority valid for 30
# days named NAME (the test authority's name unless given), and DIR/password, a random password for
# the certificate files issued in DIR. Files are private.
make_test_authority() {
  local dir=$1 name=${2:-$TEST_AUTHORITY_NAME}
  mkdir -p "$dir" && chmod 700 "$dir"
  (umask 077 && openssl rand -hex 16 >"$dir/password")
  openssl req -x509 -newkey rsa:2048 -noenc -keyout "$dir/ca.key" -out "$dir/ca.crt" -days 30 \
    -subj "/CN=$name" -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}

# issue_from_request DIR NAME KEY_USAGE FROM UNTIL: DIR/NAME.crt, issued by the authority in DIR
# for the request DIR/NAME.csr. KEY_USAGE is the extended key usage (codeSigning for signing code);
# FROM and UNTIL are dates that `date -d` reads.
issue_from_request() {
  local dir=$1 name=$2 key_usage=$3 from=$4 until=$5
  # openssl ca is the one openssl command that sets both validity dates, so an expired
  # certificate can be made; it keeps a small database of what it issued.
  : >"$dir/issued.txt"
  [ -f "$dir/serial" ] || echo 01 >"$dir/serial"
  cat >"$dir/authority.cnf" <<EOF
[ca]
default_ca = test_authority
[test_authority]
database = $dir/issued.txt
new_certs_dir = $dir
serial = $dir/serial
default_md = sha256
policy = any_name
unique_subject = no
[any_name]
commonName = supplied
[issued]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = $key_usage
EOF
  openssl ca -batch -notext -config "$dir/authority.cnf" -extensions issued -cert "$dir/ca.crt" \
    -keyfile "$dir/ca.key" -in "$dir/$name.csr" -out "$dir/$name.crt" \
    -startdate "$(date -u -d "$from" +%Y%m%d%H%M%SZ)" -enddate "$(date -u -d "$until" +%Y%m%d%H%M%SZ)" 2>/dev/null
}

# issue_test_certificate DIR NAME KEY_USAGE FROM UNTIL: DIR/NAME.pfx, protected by DIR/password,
# with the key, the certificate and the authority's certificate (so a verifier finds the whole
# chain); the arguments as for issue_from_request. Also leaves DIR/NAME.key and DIR/NAME.crt.
issue_test_certificate() {
  local dir=$1 name=$2
  openssl req -newkey rsa:2048 -noenc -keyout "$dir/$name.key" -out "$dir/$name.csr" \
    -subj "/CN=Test code signing $name" 2>/dev/null \
    && issue_from_request "$@" \
    && openssl pkcs12 -export -inkey "$dir/$name.key" -in "$dir/$name.crt" -certfile "$dir/ca.crt" \
      -passout "file:$dir/password" -out "$dir/$name.pfx"
}

# start_test_timestamp_server DIR: an RFC 3161 time-stamp server on a free local port, which
# stamps with a certificate of the authority in DIR. Sets timestamp_server_pid (to end it with
# kill) and timestamp_server_url.
start_test_timestamp_server() {
  local dir=$1
  issue_test_certificate "$dir" timestamping "critical,timeStamping" "1 hour ago" "1 day" || return 1
  cat >"$dir/timestamping.cnf" <<EOF_CONFIG
[tsa]
default_tsa = test_tsa
[test_tsa]
serial = $dir/timestamp-serial
signer_cert = $dir/timestamping.crt
certs = $dir/ca.crt
signer_key = $dir/timestamping.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256
ess_cert_id_alg = sha256
EOF_CONFIG
  echo 01 >"$dir/timestamp-serial"
  python3 -B "$(dirname "${BASH_SOURCE[0]}")/timestamp-server.py" "$dir/timestamping.cnf" >"$dir/timestamp-port" &
  # shellcheck disable=SC2034  # both are read by the scripts that source this file
  timestamp_server_pid=$!
  for _ in {1..50}; do
    [ -s "$dir/timestamp-port" ] && break
    sleep 0.1
  done
  # shellcheck disable=SC2034
  timestamp_server_url=http://127.0.0.1:$(cat "$dir/timestamp-port")/
}

# The PKCS#11 module of Debian's softhsm2, a token in software for tests.
TEST_TOKEN_MODULE=/usr/lib/softhsm/libsofthsm2.so

# make_test_token DIR: a software token of its own in DIR/tokens (exports SOFTHSM2_CONF, which
# points softhsm2 there), labelled "dist test", whose PIN is in DIR/password. Inside it a key pair
# "signing" is generated, which never leaves it; the authority in DIR issues it a code-signing
# certificate, DIR/token.crt, which is stored on the token under the same label as well.
make_test_token() {
  local dir=$1 pin
  pin=$(cat "$dir/password")
  mkdir -p "$dir/tokens"
  printf 'directories.tokendir = %s/tokens\nobjectstore.backend = file\nlog.level = ERROR\n' "$dir" >"$dir/softhsm2.conf"
  export SOFTHSM2_CONF=$dir/softhsm2.conf
  # The engine of the certificate request below finds the module through this configuration.
  cat >"$dir/engine.cnf" <<EOF
openssl_conf = init
[init]
engines = engines
[engines]
pkcs11 = pkcs11
[pkcs11]
MODULE_PATH = $TEST_TOKEN_MODULE
EOF
  local token=(--module "$TEST_TOKEN_MODULE" --token-label "dist test" --login --pin "$pin")
  softhsm2-util --init-token --free --label "dist test" --pin "$pin" --so-pin "$pin" >/dev/null \
    && pkcs11-tool "${token[@]}" --keypairgen --key-type rsa:2048 --id 01 --label signing >/dev/null 2>&1 \
    && OPENSSL_CONF=$dir/engine.cnf openssl req -new -engine pkcs11 -keyform engine \
      -key "pkcs11:token=dist%20test;object=signing;type=private;pin-value=$pin" \
      -subj "/CN=Test code signing on a token" -out "$dir/token.csr" >/dev/null 2>&1 \
    && issue_from_request "$dir" token codeSigning "1 hour ago" "1 day" \
    && openssl x509 -in "$dir/token.crt" -outform DER -out "$dir/token.der" \
    && pkcs11-tool "${token[@]}" --write-object "$dir/token.der" --type cert --id 01 --label signing >/dev/null 2>&1
}
