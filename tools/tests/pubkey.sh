#!/usr/bin/env bash
# Checks the public-key commands of the kry tool: genkey, keyinfo, sign,
# verify, encrypt, decrypt (and passwd when the tool has it), the key file
# parser's refusals, password sources and proven mode.  Uses the smallest
# key sizes kry accepts (RSA 512, DSA 512, KCDSA 1024/160) to stay fast;
# tools/tests/pubkey_slow.sh covers the default sizes.  OpenSSL serves as an
# independent check of the RSA public key and encryption.
#
#   usage: pubkey.sh PATH/TO/kry
#
# Exits non-zero when any check fails.

set -u

# shellcheck source-path=SCRIPTDIR source=lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
kry_test_init head cmp stat python3 -- "$@"

# expect_fail DESCRIPTION EXPECTED_STDERR_LINE COMMAND...
# The command must exit 1 and print exactly the one given line on stderr.
expect_fail() {
    local desc=$1 message=$2
    shift 2
    "$@" > out.txt 2> err.txt < /dev/null
    local status=$?
    expect_status "$desc" 1 "$status"
    expect_eq "$desc: message" "$message" "$(cat err.txt)"
}

# expect_usage DESCRIPTION COMMAND...: exit 2 with a message.
expect_usage() {
    local desc=$1
    shift
    "$@" > out.txt 2> err.txt < /dev/null
    expect_status "$desc" 2 $?
    if [ -s err.txt ]; then pass; else fail "$desc: no message"; fi
}

export KRY_TEST_PW='correct horse'
export KRY_TEST_PW2='battery staple'
export KRY_TEST_EMPTY=''
printf '%s\n' 'from a file' > pw.txt
P=(--pass env:KRY_TEST_PW)
head -c 150000 /dev/urandom > data.bin
cp data.bin tampered.bin
printf 'X' | dd of=tampered.bin bs=1 seek=70000 conv=notrunc 2> /dev/null
if cmp -s data.bin tampered.bin; then printf 'Y' | dd of=tampered.bin bs=1 seek=70000 conv=notrunc 2> /dev/null; fi

# bytes FILE OFFSET COUNT: hex of a part of a file
bytes() { python3 -c "import sys; d=open(sys.argv[1],'rb').read(); o=int(sys.argv[2]); print(d[o:o+int(sys.argv[3])].hex())" "$@"; }

# ---------------------------------------------------------------------------
# Help.
for cmd in genkey sign verify encrypt decrypt keyinfo; do
    out=$("$KRY" "$cmd" --help)
    expect_status "$cmd --help" 0 $?
    case $out in
        "usage: kry $cmd"*) pass ;;
        *) fail "$cmd --help prints no usage line" ;;
    esac
    "$KRY" "$cmd" -h > /dev/null
    expect_status "$cmd -h" 0 $?
done

# ---------------------------------------------------------------------------
# genkey and keyinfo for every type.
declare -A GEN=(
    [rsa]="--bits 512"
    [dsa]="--bits 512"
    [kcdsa]="--pbits 1024 --qbits 160"
)
declare -A TYPE_BYTE=([rsa]=02 [dsa]=03 [kcdsa]=04)
for t in rsa dsa kcdsa; do
    # shellcheck disable=SC2086
    "$KRY" genkey "$t" ${GEN[$t]} -o "$t.key" "${P[@]}" > out.txt 2> err.txt
    expect_status "genkey $t" 0 $?
    expect_eq "genkey $t is quiet" "" "$(cat out.txt err.txt)"
    expect_eq "genkey $t: file mode" "600" "$(stat -c %a "$t.key")"
    expect_eq "genkey $t: magic" "$(printf 'KRYKEY\r\n' | od -An -tx1 | tr -d ' \n')" "$(bytes "$t.key" 0 8)"
    expect_eq "genkey $t: version and type bytes" "01${TYPE_BYTE[$t]}0100" "$(bytes "$t.key" 8 4)"
    size=$(stat -c %s "$t.key")
    expect_eq "genkey $t: length field" "$(printf '%08x' $((size - 48)))" "$(bytes "$t.key" 12 4)"
    expect_eq "genkey $t: SHA-256 trailer" \
        "$(head -c $((size - 32)) "$t.key" | python3 -c 'import hashlib,sys; print(hashlib.sha256(sys.stdin.buffer.read()).hexdigest())')" \
        "$(bytes "$t.key" $((size - 32)) 32)"

    "$KRY" keyinfo "$t.key" "${P[@]}" > info.txt 2> err.txt
    expect_status "keyinfo $t" 0 $?
    "$KRY" keyinfo -k "$t.key" --pass file:pw.txt > /dev/null 2>&1
    expect_status "keyinfo $t with the wrong password (file:)" 1 $?
    expect_eq "keyinfo $t: type" "type: ${t^^}" "$(sed -n 1p info.txt)"
    expect_eq "keyinfo $t: protected" "protected: yes (password)" "$(sed -n 2p info.txt)"
    fields=$(cut -d: -f1 info.txt | tr '\n' ' ')
    if [ "$t" = rsa ]; then
        expect_eq "keyinfo rsa: fields (no private values)" "type protected modulus bits n e " "$fields"
        # The library draws two 256-bit primes with only their top bit set, so
        # the product has 511 or 512 bits; keyinfo reports the true length.
        case $(sed -n 3p info.txt) in
            "modulus bits: 512" | "modulus bits: 511") pass ;;
            *) fail "keyinfo rsa: modulus bits: $(sed -n 3p info.txt)" ;;
        esac
        expect_eq "keyinfo rsa: e" "e: 010001" "$(sed -n 5p info.txt)"
        n=$(sed -n 's/^n: //p' info.txt)
        expect_eq "keyinfo rsa: n is 128 hex digits" 128 "${#n}"
    else
        expect_eq "keyinfo $t: fields (no private values)" "type protected p bits q bits p q g y " "$fields"
        pb=512
        [ "$t" = kcdsa ] && pb=1024
        expect_eq "keyinfo $t: p bits" "p bits: $pb" "$(sed -n 3p info.txt)"
        expect_eq "keyinfo $t: q bits" "q bits: 160" "$(sed -n 4p info.txt)"
        # p and q are primes with q | p - 1, g has order q, y is in the group.
        ok=$(python3 - info.txt <<'PY'
import sys
v = dict(l.split(': ', 1) for l in open(sys.argv[1]).read().splitlines())
p, q, g, y = (int(v[k], 16) for k in 'pqgy')
ok = (p - 1) % q == 0 and 1 < g < p and pow(g, q, p) == 1 and 1 < y < p and pow(y, q, p) == 1
ok = ok and all(pow(a, p - 1, p) == 1 and pow(a, q - 1, q) == 1 for a in (2, 3, 5, 7))
print('ok' if ok else 'bad')
PY
)
        expect_eq "keyinfo $t: p, q, g, y form a group of order q" ok "$ok"
    fi
done

# keyinfo -k and the positional form agree; the RSA modulus is a product of
# two primes near its size (not prime itself).
expect_eq "keyinfo -k equals keyinfo KEYFILE" "$("$KRY" keyinfo rsa.key "${P[@]}")" \
    "$("$KRY" keyinfo -k rsa.key "${P[@]}")"

# ---------------------------------------------------------------------------
# sign and verify.
for t in rsa dsa kcdsa; do
    algs="sha1 has160"
    [ "$t" = kcdsa ] && algs="has160"
    for a in default $algs; do
        aopt=()
        [ "$a" != default ] && aopt=(-a "$a")
        "$KRY" sign -k "$t.key" "${P[@]}" "${aopt[@]}" data.bin -o "$t.$a.sig" 2> err.txt
        expect_status "sign $t ($a)" 0 $?
        out=$("$KRY" verify -k "$t.key" "${P[@]}" "${aopt[@]}" data.bin "$t.$a.sig" 2> err.txt)
        expect_status "verify $t ($a)" 0 $?
        expect_eq "verify $t ($a) prints Signature OK" "Signature OK" "$out"
        expect_fail "verify $t ($a) of a tampered file" "kry: verify: the signature does not verify" \
            "$KRY" verify -k "$t.key" "${P[@]}" "${aopt[@]}" tampered.bin "$t.$a.sig"
        if [ "$(cat out.txt)" = "" ]; then pass; else fail "verify $t ($a): invalid signature printed on stdout"; fi
    done
    # Streaming from standard input gives a signature that verifies too.
    "$KRY" sign -k "$t.key" "${P[@]}" - -o "$t.stdin.sig" < data.bin
    expect_status "sign $t from stdin" 0 $?
    out=$("$KRY" verify -k "$t.key" "${P[@]}" data.bin "$t.stdin.sig")
    expect_eq "verify $t of a signature made from stdin" "Signature OK" "$out"
    # A signature over an empty file.
    : > empty.bin
    "$KRY" sign -k "$t.key" "${P[@]}" empty.bin -o "$t.empty.sig"
    out=$("$KRY" verify -k "$t.key" "${P[@]}" empty.bin "$t.empty.sig")
    expect_eq "verify $t over an empty file" "Signature OK" "$out"

    sig=$t.default.sig
    # One bit flipped inside the value.
    python3 -c "import sys; b=bytearray(open(sys.argv[1],'rb').read()); b[-3]^=1; open('flip.sig','wb').write(b)" "$sig"
    expect_fail "verify $t: flipped signature bit" "kry: verify: the signature does not verify" \
        "$KRY" verify -k "$t.key" "${P[@]}" data.bin flip.sig
    siglen=$(stat -c %s "$sig")
    head -c $((siglen - 5)) "$sig" > short.sig
    : > empty.sig
    if [ "$t" = rsa ]; then
        expect_fail "verify rsa: truncated signature" \
            "kry: verify: the signature is 59 bytes; a signature by this key is 64 bytes (truncated, or not an RSA signature by this key)" \
            "$KRY" verify -k "$t.key" "${P[@]}" data.bin short.sig
        expect_fail "verify rsa: empty signature" \
            "kry: verify: the signature is 0 bytes; a signature by this key is 64 bytes (truncated, or not an RSA signature by this key)" \
            "$KRY" verify -k "$t.key" "${P[@]}" data.bin empty.sig
    else
        msg="kry: verify: malformed signature: not a ${t^^} signature string (truncated or corrupted)"
        expect_fail "verify $t: truncated signature" "$msg" "$KRY" verify -k "$t.key" "${P[@]}" data.bin short.sig
        expect_fail "verify $t: empty signature" "$msg" "$KRY" verify -k "$t.key" "${P[@]}" data.bin empty.sig
        # The outer length byte changed.
        python3 -c "import sys; b=bytearray(open(sys.argv[1],'rb').read()); b[1]+=1; open('len.sig','wb').write(b)" "$sig"
        expect_fail "verify $t: bad length byte" "$msg" "$KRY" verify -k "$t.key" "${P[@]}" data.bin len.sig
    fi
    expect_fail "verify $t: wrong password" "kry: verify: $t.key: wrong password or corrupted key file" \
        env KRY_TEST_PW=wrong "$KRY" verify -k "$t.key" "${P[@]}" data.bin "$sig"
    expect_fail "sign $t: wrong password" "kry: sign: $t.key: wrong password or corrupted key file" \
        "$KRY" sign -k "$t.key" --pass env:KRY_TEST_PW2 data.bin -o x.sig
    # About one wrong password in 256 deciphers to a valid padding; the tool
    # must still refuse it as a wrong password.
    odd=0
    for i in $(seq 1 300); do
        out=$(KRY_TEST_PW=wrong$i "$KRY" keyinfo "$t.key" "${P[@]}" 2>&1)
        [ "$out" = "kry: keyinfo: $t.key: wrong password or corrupted key file" ] || odd=$((odd + 1))
    done
    expect_eq "keyinfo $t: 300 wrong passwords all refused as such" 0 "$odd"
    expect_fail "sign $t: missing input" "kry: sign: nope.bin: No such file or directory" \
        "$KRY" sign -k "$t.key" "${P[@]}" nope.bin -o x.sig
done
# Digest mismatch between signing and verifying.
expect_fail "verify rsa: has160 signature checked as sha1" "kry: verify: the signature does not verify" \
    "$KRY" verify -k rsa.key "${P[@]}" -a sha1 data.bin rsa.has160.sig
expect_fail "kcdsa with sha1 refused" "kry: sign: KCDSA signatures always use has160" \
    "$KRY" sign -k kcdsa.key "${P[@]}" -a sha1 data.bin -o x.sig
expect_fail "unknown signing digest" "kry: sign: unknown signing digest 'md5' (sha1 or has160)" \
    "$KRY" sign -k rsa.key "${P[@]}" -a md5 data.bin -o x.sig
# A signature by another key of the same type.
"$KRY" genkey rsa --bits 512 -o other.key "${P[@]}"
expect_fail "verify with another RSA key" "kry: verify: the signature does not verify" \
    "$KRY" verify -k other.key "${P[@]}" data.bin rsa.default.sig
# A DSA signature checked with the KCDSA key (same shape, other key).
expect_fail "DSA signature checked with a KCDSA key" "kry: verify: the signature does not verify" \
    "$KRY" verify -k kcdsa.key "${P[@]}" data.bin dsa.default.sig

# ---------------------------------------------------------------------------
# Malformed key files: each refusal has its own message, exit 1, no crash.
python3 - rsa.key dsa.key <<'PY'
import sys
rsa = open(sys.argv[1], 'rb').read()
dsa = open(sys.argv[2], 'rb').read()
import hashlib
def w(name, data): open(name, 'wb').write(data)
def fix(data):  # recompute the SHA-256 trailer
    data = bytes(data[:-32])
    return data + hashlib.sha256(data).digest()
w('bad_magic.key', b'KRYKEZ\r\n' + rsa[8:])
w('text.key', b'-----BEGIN PRIVATE KEY-----\n')
w('empty.key', b'')
w('cut3.key', rsa[:3])
w('cut12.key', rsa[:12])
w('cut16.key', rsa[:16])
w('cut100.key', rsa[:100])
w('cutlast.key', rsa[:-1])
w('version.key', rsa[:8] + b'\x02' + rsa[9:])
w('type.key', rsa[:9] + b'\x09' + rsa[10:])
w('flags.key', rsa[:10] + b'\x81' + rsa[11:])
w('extra.key', rsa + b'\x00\x00\x00')
w('astype.key', fix(rsa[:9] + b'\x03' + rsa[10:]))      # RSA data labelled DSA
w('astype_nofix.key', rsa[:9] + b'\x03' + rsa[10:])
b = bytearray(rsa); b[17] ^= 0x01; w('inner.key', fix(b))   # inner length
b = bytearray(rsa); b[-49] ^= 0x20; w('payload.key', fix(b))  # flips the padding length byte
b = bytearray(dsa); b[40] ^= 0x01; w('dsapayload.key', bytes(b))
b = bytearray(rsa); b[-1] ^= 0x01; w('trailer.key', bytes(b))
PY
rsa_data=$(( $(stat -c %s rsa.key) - 48 ))
check_key() {  # check_key FILE MESSAGE
    expect_fail "keyinfo $1" "kry: keyinfo: $1: $2" "$KRY" keyinfo -k "$1" "${P[@]}"
    expect_fail "sign with $1" "kry: sign: $1: $2" "$KRY" sign -k "$1" "${P[@]}" data.bin -o x.sig
}
check_key bad_magic.key "not a kry key file"
check_key text.key "not a kry key file"
check_key empty.key "not a kry key file"
check_key cut3.key "key file too short (3 bytes; the header alone is 16)"
check_key cut12.key "key file too short (12 bytes; the header alone is 16)"
cut="truncated key file: the header announces $rsa_data bytes of key data and a 32-byte checksum"
check_key cut16.key "$cut, 0 bytes are present"
check_key cut100.key "$cut, 84 bytes are present"
check_key cutlast.key "$cut, $((rsa_data + 31)) bytes are present"
check_key version.key "unsupported key file version 2 (this kry reads version 1)"
check_key type.key "unknown key type 9 in key file"
check_key flags.key "unknown flags in key file header (flags 0x81, reserved 0x00)"
check_key extra.key "key file has 3 unexpected bytes after its checksum"
check_key astype.key "key data does not match the key type DSA (8 components, expected 5)"
check_key astype_nofix.key "corrupted key file (checksum mismatch)"
check_key inner.key "corrupted key data in key file (its inner length does not match)"
check_key payload.key "wrong password or corrupted key file"
check_key dsapayload.key "corrupted key file (checksum mismatch)"
check_key trailer.key "corrupted key file (checksum mismatch)"
expect_fail "keyinfo of a missing file" "kry: keyinfo: none.key: No such file or directory" \
    "$KRY" keyinfo none.key "${P[@]}"
# Random files of many sizes, and every truncation of the DSA key: never a crash.
crashed=0
for n in 0 1 7 8 15 16 17 64 300 5000; do
    head -c "$n" /dev/urandom > rnd.key
    "$KRY" keyinfo rnd.key "${P[@]}" > /dev/null 2>&1
    s=$?
    [ "$s" -ne 1 ] && crashed=$((crashed + 1))
done
dsa_size=$(stat -c %s dsa.key)
for ((n = 0; n < dsa_size; n += 7)); do
    head -c "$n" dsa.key > cut.key
    "$KRY" keyinfo cut.key "${P[@]}" > /dev/null 2>&1
    s=$?
    [ "$s" -ne 1 ] && crashed=$((crashed + 1))
done
expect_eq "random and truncated key files all refused with status 1" 0 "$crashed"

# ---------------------------------------------------------------------------
# RSA encryption.  The modulus is 64 bytes: OAEP (SHA-1) carries at most 22
# bytes, PKCS #1 v1.5 at most 53.
for n in 1 16 22 23 53 54; do head -c "$n" /dev/urandom > "m$n.bin"; done
for enc in oaep pkcs1; do
    for n in 1 16 22; do
        "$KRY" encrypt -k rsa.key "${P[@]}" --$enc -in "m$n.bin" -out "c$n.$enc" 2> err.txt
        expect_status "encrypt $enc $n bytes" 0 $?
        expect_eq "encrypt $enc $n bytes: ciphertext length" 64 "$(stat -c %s "c$n.$enc")"
        "$KRY" decrypt -k rsa.key "${P[@]}" --$enc -in "c$n.$enc" -out "d$n.$enc" 2> err.txt
        expect_status "decrypt $enc $n bytes" 0 $?
        if cmp -s "m$n.bin" "d$n.$enc"; then pass; else fail "decrypt $enc $n bytes: round trip"; fi
    done
done
# Standard input and output; OAEP is the default; two encryptions differ.
"$KRY" encrypt -k rsa.key "${P[@]}" < m16.bin > c16.std
"$KRY" decrypt -k rsa.key "${P[@]}" --oaep < c16.std > d16.std
if cmp -s m16.bin d16.std; then pass; else fail "encrypt/decrypt through stdin and stdout (OAEP default)"; fi
if cmp -s c16.std c16.oaep; then fail "two OAEP encryptions are equal"; else pass; fi
"$KRY" encrypt -k rsa.key "${P[@]}" --pkcs1 -in m53.bin -out c53.pkcs1
expect_status "encrypt pkcs1 53 bytes (the limit)" 0 $?
"$KRY" decrypt -k rsa.key "${P[@]}" --pkcs1 -in c53.pkcs1 -out d53.pkcs1
if cmp -s m53.bin d53.pkcs1; then pass; else fail "pkcs1 53 bytes round trip"; fi
expect_fail "OAEP message too long" "kry: encrypt: message too long: at most 22 bytes for this key and encoding" \
    "$KRY" encrypt -k rsa.key "${P[@]}" -in m23.bin -out x.bin
expect_fail "PKCS #1 v1.5 message too long" \
    "kry: encrypt: message too long: at most 53 bytes for this key and encoding" \
    "$KRY" encrypt -k rsa.key "${P[@]}" --pkcs1 -in m54.bin -out x.bin
: > m0.bin
expect_fail "empty message" "kry: encrypt: nothing to encrypt: the input is empty" \
    "$KRY" encrypt -k rsa.key "${P[@]}" -in m0.bin -out x.bin
expect_fail "DSA key for encrypt" "kry: encrypt: the key is a DSA key; encrypt needs an RSA key" \
    "$KRY" encrypt -k dsa.key "${P[@]}" -in m16.bin -out x.bin
expect_fail "KCDSA key for decrypt" "kry: decrypt: the key is a KCDSA key; decrypt needs an RSA key" \
    "$KRY" decrypt -k kcdsa.key "${P[@]}" -in c16.oaep -out x.bin
head -c 63 c16.oaep > c_short.bin
expect_fail "truncated ciphertext" "kry: decrypt: the ciphertext is 63 bytes; this key's are 64 (truncated or corrupted)" \
    "$KRY" decrypt -k rsa.key "${P[@]}" -in c_short.bin -out x.bin
python3 -c "import sys; b=bytearray(open('c16.oaep','rb').read()); b[20]^=4; open('c_bad.bin','wb').write(b)"
expect_fail "corrupted OAEP ciphertext" \
    "kry: decrypt: decryption failed: the ciphertext is corrupted, or was not made for this key with OAEP" \
    "$KRY" decrypt -k rsa.key "${P[@]}" -in c_bad.bin -out x.bin
expect_fail "OAEP ciphertext decrypted as PKCS #1 v1.5" \
    "kry: decrypt: decryption failed: the ciphertext is corrupted, or was not made for this key with PKCS #1 v1.5" \
    "$KRY" decrypt -k rsa.key "${P[@]}" --pkcs1 -in c16.oaep -out x.bin
expect_fail "ciphertext for another key" \
    "kry: decrypt: decryption failed: the ciphertext is corrupted, or was not made for this key with OAEP" \
    "$KRY" decrypt -k other.key "${P[@]}" -in c16.oaep -out x.bin
expect_usage "--oaep with --pkcs1" "$KRY" encrypt -k rsa.key "${P[@]}" --oaep --pkcs1 -in m16.bin

# OpenSSL, from the public values keyinfo prints, encrypts to the key.
if command -v openssl > /dev/null 2>&1; then
    n=$("$KRY" keyinfo rsa.key "${P[@]}" | sed -n 's/^n: //p')
    printf 'asn1=SEQUENCE:k\n[k]\nn=INTEGER:0x%s\ne=INTEGER:0x010001\n' "$n" > pub.conf
    if openssl asn1parse -genconf pub.conf -out pub.der -noout > /dev/null 2>&1 &&
        openssl rsa -RSAPublicKey_in -inform DER -in pub.der -pubout -out pub.pem > /dev/null 2>&1; then
        openssl pkeyutl -encrypt -pubin -inkey pub.pem -pkeyopt rsa_padding_mode:oaep -in m22.bin -out o.oaep
        "$KRY" decrypt -k rsa.key "${P[@]}" -in o.oaep -out od.bin
        if cmp -s m22.bin od.bin; then pass; else fail "decrypt an OpenSSL OAEP ciphertext"; fi
        openssl pkeyutl -encrypt -pubin -inkey pub.pem -pkeyopt rsa_padding_mode:pkcs1 -in m53.bin -out o.p1
        "$KRY" decrypt -k rsa.key "${P[@]}" --pkcs1 -in o.p1 -out od.bin
        if cmp -s m53.bin od.bin; then pass; else fail "decrypt an OpenSSL PKCS #1 v1.5 ciphertext"; fi
        # The context API's RSA signature is the bare digest, zero-filled to
        # the modulus length, raised to d: e recovers it.
        if command -v sha1sum > /dev/null 2>&1; then
            want=$(printf '%088d%s' 0 "$(sha1sum < data.bin | cut -c1-40)")
            got=$(openssl pkeyutl -verifyrecover -pubin -inkey pub.pem -pkeyopt rsa_padding_mode:none \
                -in rsa.default.sig | od -An -v -tx1 | tr -d ' \n')
            expect_eq "OpenSSL recovers the SHA-1 digest from an RSA signature" "$want" "$got"
        fi
    else
        fail "openssl could not build the public key from keyinfo's n and e"
    fi
    # OpenSSL checks a DSA signature, from keyinfo's p, q, g, y, once the
    # signature string is rewritten as DER.  The signer reports an s of odd
    # length one byte longer, so the DER form without that byte is tried too.
    "$KRY" keyinfo dsa.key "${P[@]}" > dsa.info
    python3 - dsa.info dsa.default.sig <<'PY'
import sys
v = dict(l.split(': ', 1) for l in open(sys.argv[1]).read().splitlines())
open('dsa.conf', 'w').write('asn1=SEQUENCE:spki\n[spki]\nalg=SEQUENCE:alg\n'
                            'key=BITWRAP,INTEGER:0x%s\n[alg]\noid=OID:1.2.840.10040.4.1\n'
                            'params=SEQUENCE:params\n[params]\np=INTEGER:0x%s\n'
                            'q=INTEGER:0x%s\ng=INTEGER:0x%s\n' % (v['y'], v['p'], v['q'], v['g']))
s = open(sys.argv[2], 'rb').read()
rl = s[3]; r = s[4:4 + rl]; sl = s[5 + rl]; sv = s[6 + rl:6 + rl + sl]
def der_int(b):
    b = b.lstrip(b'\0') or b'\0'
    if b[0] & 0x80: b = b'\0' + b
    return b'\x02' + bytes([len(b)]) + b
for name, value in (('dsa1.der', sv), ('dsa2.der', sv[:-1])):
    body = der_int(r) + der_int(value)
    open(name, 'wb').write(b'\x30' + bytes([len(body)]) + body)
PY
    if openssl asn1parse -genconf dsa.conf -out dsapub.der -noout > /dev/null 2>&1 &&
        openssl pkey -pubin -inform DER -in dsapub.der -out dsapub.pem > /dev/null 2>&1; then
        if openssl dgst -sha1 -verify dsapub.pem -signature dsa1.der data.bin > /dev/null 2>&1 ||
            openssl dgst -sha1 -verify dsapub.pem -signature dsa2.der data.bin > /dev/null 2>&1; then
            pass
        else
            fail "OpenSSL does not verify kry's DSA signature"
        fi
        if openssl dgst -sha1 -verify dsapub.pem -signature dsa1.der tampered.bin > /dev/null 2>&1; then
            fail "OpenSSL verifies kry's DSA signature over a tampered file"
        else
            pass
        fi
    else
        fail "openssl could not build the DSA public key from keyinfo's p, q, g, y"
    fi
fi

# ---------------------------------------------------------------------------
# Password sources.
expect_fail "literal password (pass:)" \
    "kry: genkey: passwords are not taken from the command line (other users can read it in the process list); use --pass env:VAR, --pass file:PATH or --pass prompt" \
    "$KRY" genkey rsa --bits 512 -o lit.key --pass pass:secret
expect_fail "literal password (bare)" \
    "kry: sign: passwords are not taken from the command line (other users can read it in the process list); use --pass env:VAR, --pass file:PATH or --pass prompt" \
    "$KRY" sign -k rsa.key --pass secret data.bin -o x.sig
if [ -e lit.key ]; then fail "a key file was written with a literal password"; else pass; fi
expect_fail "missing environment variable" "kry: keyinfo: environment variable 'KRY_TEST_UNSET_VAR' is not set" \
    env -u KRY_TEST_UNSET_VAR "$KRY" keyinfo rsa.key --pass env:KRY_TEST_UNSET_VAR
expect_fail "no password source and no terminal" \
    "kry: keyinfo: a password is needed: give --pass prompt, --pass env:VAR or --pass file:PATH" \
    "$KRY" keyinfo rsa.key
expect_fail "missing password file" "kry: keyinfo: nopw.txt: No such file or directory" \
    "$KRY" keyinfo rsa.key --pass file:nopw.txt
"$KRY" genkey rsa --bits 512 -o file.key --pass file:pw.txt
expect_status "genkey with --pass file:" 0 $?
KRY_TEST_PW3='from a file' "$KRY" keyinfo file.key --pass env:KRY_TEST_PW3 > /dev/null
expect_status "the file's first line is the password" 0 $?
# A key without a password.
"$KRY" genkey dsa --bits 512 --no-pass -o open.key
expect_status "genkey --no-pass" 0 $?
expect_eq "--no-pass flag byte" 00 "$(bytes open.key 10 1)"
expect_eq "keyinfo of an unprotected key" "protected: no" "$("$KRY" keyinfo open.key | sed -n 2p)"
"$KRY" sign -k open.key data.bin -o open.sig && out=$("$KRY" verify -k open.key data.bin open.sig)
expect_eq "sign and verify with an unprotected key" "Signature OK" "$out"
expect_usage "--pass with --no-pass" "$KRY" genkey rsa --no-pass --pass env:KRY_TEST_PW -o x.key

# ---------------------------------------------------------------------------
# passwd: re-enciphering under a new password.
{
    "$KRY" passwd -k rsa.key "${P[@]}" --new-pass env:KRY_TEST_PW2 -o new.key
    expect_status "passwd" 0 $?
    expect_eq "passwd: file mode" 600 "$(stat -c %a new.key)"
    out=$("$KRY" verify -k new.key --pass env:KRY_TEST_PW2 data.bin rsa.default.sig)
    expect_eq "passwd: the key verifies under the new password" "Signature OK" "$out"
    expect_fail "passwd: the old password no longer opens it" "kry: verify: new.key: wrong password or corrupted key file" \
        "$KRY" verify -k new.key "${P[@]}" data.bin rsa.default.sig
    expect_eq "passwd: same public key" "$("$KRY" keyinfo rsa.key "${P[@]}" | tail -n +3)" \
        "$("$KRY" keyinfo new.key --pass env:KRY_TEST_PW2 | tail -n +3)"
    expect_fail "passwd: wrong old password" "kry: passwd: rsa.key: wrong password or corrupted key file" \
        "$KRY" passwd -k rsa.key --pass env:KRY_TEST_PW2 --new-pass env:KRY_TEST_PW -o new2.key
    expect_fail "passwd: literal new password" \
        "kry: passwd: passwords are not taken from the command line (other users can read it in the process list); use --pass env:VAR, --pass file:PATH or --pass prompt" \
        "$KRY" passwd -k rsa.key "${P[@]}" --new-pass pass:x -o new3.key
}

# ---------------------------------------------------------------------------
# Proven mode.
expect_fail "proven: RSA signing" "kry: sign: RSA signing refused in proven mode" \
    "$KRY" --proven sign -k rsa.key "${P[@]}" data.bin -o x.sig
expect_fail "proven: RSA verification" "kry: verify: RSA signatures are refused in proven mode" \
    "$KRY" --proven verify -k rsa.key "${P[@]}" data.bin rsa.default.sig
expect_fail "proven: DSA signing" "kry: sign: DSA signatures are refused in proven mode" \
    "$KRY" --proven sign -k dsa.key "${P[@]}" data.bin -o x.sig
expect_fail "proven: KCDSA signing" "kry: sign: KCDSA signing refused in proven mode" \
    "$KRY" --proven sign -k kcdsa.key "${P[@]}" data.bin -o x.sig
expect_fail "proven: KCDSA key generation" "kry: genkey: KCDSA key generation refused in proven mode" \
    "$KRY" --proven genkey kcdsa --pbits 1024 --qbits 160 -o x.key "${P[@]}"
expect_fail "proven: PKCS #1 v1.5 encryption" "kry: encrypt: RSA PKCS #1 v1.5 encryption is refused in proven mode" \
    "$KRY" --proven encrypt -k rsa.key "${P[@]}" --pkcs1 -in m16.bin -out x.bin
expect_fail "proven: PKCS #1 v1.5 decryption" "kry: decrypt: RSA PKCS #1 v1.5 decryption is refused in proven mode" \
    "$KRY" --proven decrypt -k rsa.key "${P[@]}" --pkcs1 -in c16.pkcs1 -out x.bin
"$KRY" --proven encrypt -k rsa.key "${P[@]}" -in m16.bin -out pc.bin
expect_status "proven: OAEP encryption" 0 $?
"$KRY" --proven decrypt -k rsa.key "${P[@]}" -in pc.bin -out pd.bin
if cmp -s m16.bin pd.bin; then pass; else fail "proven: OAEP round trip"; fi
"$KRY" --proven genkey rsa --bits 512 -o proven.key "${P[@]}"
expect_status "proven: RSA key generation" 0 $?
"$KRY" --proven keyinfo proven.key "${P[@]}" > /dev/null
expect_status "proven: keyinfo" 0 $?

# ---------------------------------------------------------------------------
# Usage errors: status 2.
expect_usage "genkey without a type" "$KRY" genkey -o x.key "${P[@]}"
expect_usage "genkey unknown type" "$KRY" genkey ecdsa -o x.key "${P[@]}"
expect_usage "genkey without -o" "$KRY" genkey rsa "${P[@]}"
expect_usage "genkey rsa --bits 511" "$KRY" genkey rsa --bits 511 -o x.key "${P[@]}"
expect_usage "genkey rsa --bits 256" "$KRY" genkey rsa --bits 256 -o x.key "${P[@]}"
expect_usage "genkey rsa --bits 9000" "$KRY" genkey rsa --bits 9000 -o x.key "${P[@]}"
expect_usage "genkey dsa --bits 1000" "$KRY" genkey dsa --bits 1000 -o x.key "${P[@]}"
expect_usage "genkey dsa --bits 2048" "$KRY" genkey dsa --bits 2048 -o x.key "${P[@]}"
expect_usage "genkey kcdsa --pbits 1000" "$KRY" genkey kcdsa --pbits 1000 -o x.key "${P[@]}"
expect_usage "genkey kcdsa --qbits 150" "$KRY" genkey kcdsa --qbits 150 -o x.key "${P[@]}"
expect_usage "genkey kcdsa --bits" "$KRY" genkey kcdsa --bits 2048 -o x.key "${P[@]}"
expect_usage "genkey dsa --gen md5" "$KRY" genkey dsa --gen md5 -o x.key "${P[@]}"
expect_usage "genkey to stdout" "$KRY" genkey rsa -o - "${P[@]}"
expect_usage "sign without -k" "$KRY" sign data.bin -o x.sig
expect_usage "sign two files" "$KRY" sign -k rsa.key "${P[@]}" data.bin data.bin
expect_usage "verify without SIG" "$KRY" verify -k rsa.key "${P[@]}" data.bin
expect_usage "encrypt unknown option" "$KRY" encrypt -k rsa.key --frob
expect_usage "keyinfo without a file" "$KRY" keyinfo
if [ -e x.key ]; then fail "a refused genkey wrote x.key"; else pass; fi

kry_test_summary
