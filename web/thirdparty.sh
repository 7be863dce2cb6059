#!/usr/bin/env bash
# Builds the C libraries the engine needs in the browser (zlib, expat, OpenSSL's libcrypto, libunibreak)
# with emscripten from Debian's own source packages, and stages the header-only ones (nlohmann-json, stb),
# into PREFIX. Nothing is fetched but Debian's sources, through source lists of our own: the machine's apt
# configuration is left alone. Run again, it does nothing until the Debian versions change. libunibreak
# comes from the next release (trixie): bookworm's archive no longer serves the source of its 1.1.
#   web/thirdparty.sh PREFIX
set -euo pipefail
prefix=$(realpath -m "$1")
work="$prefix/src"
mkdir -p "$work"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=${JOBS:-$(nproc)}

# One private apt state per release, so that each package comes from the release named for it.
apt_for() {
  local release=$1
  echo -o Dir::Etc::SourceList="$work/$release/sources.list" -o Dir::Etc::SourceParts=/dev/null \
    -o Dir::State::Lists="$work/$release/lists" -o Dir::Cache="$work/$release/cache"
}
mkdir -p "$work/bookworm/lists/partial" "$work/bookworm/cache/archives/partial" \
  "$work/trixie/lists/partial" "$work/trixie/cache/archives/partial"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat >"$work/bookworm/sources.list" <<LIST
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main
LIST
echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian trixie main" >"$work/trixie/sources.list"
# shellcheck disable=SC2046
apt-get $(apt_for bookworm) update -qq
# shellcheck disable=SC2046
apt-get $(apt_for trixie) update -qq
# The versions Debian has now decide whether what is built is still current.
# shellcheck disable=SC2046
versions=$({ apt-cache $(apt_for bookworm) showsrc zlib expat openssl; apt-cache $(apt_for trixie) showsrc libunibreak; } 2>/dev/null |
           awk '/^Package:/{p=$2} /^Version:/{print p "=" $2}' | sort -u | tr '\n' ' ')
stamp="$prefix/.built"
if [[ -f $stamp && $(cat "$stamp") == "$versions" ]]; then
  exit 0
fi
rm -rf "$work/build" && mkdir -p "$work/build" && cd "$work/build"
# shellcheck disable=SC2046
apt-get $(apt_for bookworm) source -qq zlib expat openssl >/dev/null 2>&1 || apt-get $(apt_for bookworm) source zlib expat openssl
# shellcheck disable=SC2046
apt-get $(apt_for trixie) source -qq libunibreak >/dev/null 2>&1 || apt-get $(apt_for trixie) source libunibreak
flags="-O2 -ffp-contract=off"

(cd zlib-*/ && CFLAGS="$flags" emconfigure ./configure --static --prefix="$prefix" >/dev/null &&
  emmake make -j"$jobs" libz.a >/dev/null && emmake make install >/dev/null)

# Debian's expat is configured by autotools, which defines XML_DTD as 1; its CMake files leave the value
# empty, which the security fixes' "#if XML_DTD == 1" cannot read.
emcmake cmake -S expat-*/expat -B expat-build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
  -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF >/dev/null
sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' expat-build/expat_config.h
cmake --build expat-build -j "$jobs" >/dev/null && cmake --install expat-build >/dev/null

# Only SHA-1 and Base64 are used: everything that can be left out is.
(cd openssl-*/ && ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine no-sock no-ui-console \
  no-tests no-module no-deprecated no-stdio no-async no-autoload-config no-legacy no-err no-filenames no-aria \
  no-bf no-blake2 no-camellia no-cast no-chacha no-cmac no-des no-dh no-dsa no-ec no-idea no-md4 no-mdc2 \
  no-ocb no-poly1305 no-rc2 no-rc4 no-rmd160 no-scrypt no-seed no-siphash no-siv no-sm2 no-sm3 no-sm4 no-srp \
  no-whirlpool no-ts no-ct no-cms no-ocsp no-rfc3779 no-comp no-srtp no-psk no-ssl no-tls no-dtls \
  no-multiblock no-cached-fetch no-ssl-trace no-pinshared --prefix="$prefix" --libdir=lib \
  CC=emcc AR=emar RANLIB=emranlib CFLAGS="$flags" >/dev/null &&
  make -j"$jobs" build_generated >/dev/null && make -j"$jobs" libcrypto.a >/dev/null &&
  mkdir -p "$prefix/lib" "$prefix/include" && cp libcrypto.a "$prefix/lib/" && cp -r include/openssl "$prefix/include/")

# libunibreak's library sources as its own Makefile.am lists them, without the autotools it would need.
(cd libunibreak-*/src && for source in unibreakbase unibreakdef linebreak linebreakdata linebreakdef eastasianwidthdef \
  emojidef graphemebreak wordbreak; do emcc $flags -c "$source.c" -o "$source.o"; done &&
  emar rcs "$prefix/lib/libunibreak.a" ./*.o &&
  cp unibreakbase.h unibreakdef.h linebreak.h linebreakdef.h eastasianwidthdef.h graphemebreak.h wordbreak.h "$prefix/include/")
mkdir -p "$prefix/lib/pkgconfig"
cat >"$prefix/lib/pkgconfig/libunibreak.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libunibreak
Description: Unicode line and word breaking
Version: $(ls -d libunibreak-* | sed 's/^libunibreak-//')
Libs: -L\${libdir} -lunibreak
Cflags: -I\${includedir}
PC

# Header-only libraries from the machine's Debian packages, staged so that emscripten never sees
# /usr/include itself (the host's C library headers).
mkdir -p "$prefix/include" "$prefix/share/cmake"
cp -r /usr/include/nlohmann "$prefix/include/"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
cp -r /usr/include/stb "$prefix/include/"
rm -rf "$work/build"
echo "$versions" >"$stamp"
