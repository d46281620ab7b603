#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as another project would; the
# prefix and everything built against it are removed afterwards.
#   package_test.sh installed     the installed tool runs; each installed header compiles alone
#   package_test.sh find_package  the consumer built through find_package(tovan CONFIG)
#   package_test.sh pkg_config    the consumer built through pkg-config
# Environment: TOVAN_BUILD_DIR (the build to install), TOVAN_LIBDIR (its library folder
# under the prefix), CMAKE, CXX and PKG_CONFIG (the build's own programs), TOVAN_FONT (a
# TrueType font for the consumer).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tovan-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

"$CMAKE" --install "$TOVAN_BUILD_DIR" --prefix "$prefix" >/dev/null

case $1 in
installed)
  "$prefix/bin/tovanchart" -o "$work/chart.job" -f Courier >"$work/out"
  grep -q DONE "$work/out"
  [[ $(head -c 9 "$work/chart.job") == $'\e%-12345X' ]]

  include=$prefix/include/tovan
  for header in streamwriter/streamwriter.h truetype/tovanttlib.h; do
    [[ -f $include/$header ]] || { echo "not installed: $header" >&2; exit 1; }
  done
  mapfile -t headers < <(cd "$include" && find . -name '*.h' -printf '%P\n' | sort)
  for header in "${headers[@]}"; do
    echo "#include <$header>" |
      "$CXX" -std=c++20 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I"$include" -x c++ - ||
      { echo "does not compile alone: $header" >&2; exit 1; }
  done
  ;;
find_package)
  "$CMAKE" -S "$here/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null
  "$CMAKE" --build "$work/consumer" >/dev/null
  "$work/consumer/consumer" "$TOVAN_FONT"
  ;;
pkg_config)
  # Only the temporary prefix is searched, never the system's folders.
  flags=$(PKG_CONFIG_LIBDIR="$prefix/$TOVAN_LIBDIR/pkgconfig" "$PKG_CONFIG" --cflags --libs tovanttlib tovanstreamwriter)
  # shellcheck disable=SC2086  # the flags are separate words
  "$CXX" -std=c++20 -Wall -Wextra -Werror "$here/consumer/consumer.cpp" -o "$work/consumer" $flags
  "$work/consumer" "$TOVAN_FONT"
  ;;
*)
  echo "unknown check: $1" >&2
  exit 2
  ;;
esac
