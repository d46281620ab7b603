#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a user or another project would;
# the prefix and everything built against it are removed afterwards.
#   package_test.sh installed     each installed tool runs and names the project's version;
#                                 each installed header compiles alone
#   package_test.sh man_pages     each tool's man page renders without a warning and lists
#                                 every option the tool's help lists
#   package_test.sh find_package  the consumer built through find_package(tovan CONFIG)
#   package_test.sh pkg_config    the consumer built through pkg-config
#   package_test.sh deb           the Debian package cpack makes: the project's version,
#                                 dependencies found from the binaries, the installed files,
#                                 stripped, and the consumer built with its libraries
# Environment: TOVAN_BUILD_DIR (the build to install), TOVAN_LIBDIR (its library folder
# under the prefix), TOVAN_TOOLS (the tools it builds), TOVAN_VERSION (the project's),
# CMAKE, CPACK, CXX and PKG_CONFIG (the build's own programs), MAN and GROFF, TOVAN_FONT
# (a TrueType font for the consumer), TOVAN_CONVERTER (the file name of the chart tool's
# converter module, empty in a build without one), TOVAN_UNICODE (that of its Unicode facts
# module, empty in a build without ICU) and TOVAN_TYPE1_FONT (a font it converts).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tovan-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
read -r -a tools <<<"$TOVAN_TOOLS"

fail() {
  echo "$*" >&2
  exit 1
}

# The help text of a tool as it prints it.
help_of() {
  "$prefix/bin/$1" --help
}

# A job of one chart, written by the installed chart tool.
chart_job() {
  "$prefix/bin/tovanchart" -o "$work/chart.job" -f "Courier         " -a 0 -z 0 >/dev/null
  echo "$work/chart.job"
}

if [[ $1 != deb ]]; then
  "$CMAKE" --install "$TOVAN_BUILD_DIR" --prefix "$prefix" >/dev/null
fi

case $1 in
installed)
  for tool in "${tools[@]}"; do
    [[ -x $prefix/bin/$tool ]] || fail "not installed: $tool"
  done
  # The chart tool also names its version in the first line of its help, after the path it was started with.
  usage=$("$prefix/bin/tovanchart" -h 2>&1)
  first=${usage%%$'\n'*}
  [[ ${first##*/} == "tovanchart V$TOVAN_VERSION" ]] || fail "tovanchart does not name version $TOVAN_VERSION: $first"
  for tool in "${tools[@]}"; do
    [[ $("$prefix/bin/$tool" --version) == "$tool V$TOVAN_VERSION" ]] || fail "$tool --version is not $TOVAN_VERSION"
  done

  # A job piped from the chart tool into the inspector.
  "$prefix/bin/tovanchart" -o - -f "Courier         " -z 3 2>"$work/console" |
    "$prefix/bin/tovandump" --summary - >"$work/summary"
  grep -qx "pages: 4" "$work/summary" || fail "the piped job does not hold 4 pages"
  [[ $(<"$work/console") == $'\nDONE' ]] || fail "unexpected console text: $(<"$work/console")"
  # The installed tool finds its converter module beside it, and no other.
  if [[ -n $TOVAN_CONVERTER && -f $TOVAN_TYPE1_FONT ]]; then
    [[ -f $prefix/$TOVAN_LIBDIR/tovanchart/$TOVAN_CONVERTER ]] || fail "not installed: $TOVAN_LIBDIR/tovanchart/$TOVAN_CONVERTER"
    "$prefix/bin/tovanchart" -o "$work/type1.job" -f Type1 -t "$TOVAN_TYPE1_FONT" -a 0 -z 0 >"$work/console" ||
      fail "the installed tool does not convert $TOVAN_TYPE1_FONT: $(<"$work/console")"
    grep -q ": PostScript outlines converted for download" "$work/console" || fail "no conversion line: $(<"$work/console")"
    readelf -d "$prefix/bin/tovanchart" | grep -q "$TOVAN_BUILD_DIR" && fail "the installed tool keeps a path into the build tree"
  fi
  # And its Unicode facts module for the code charts.
  if [[ -n $TOVAN_UNICODE ]]; then
    [[ -f $prefix/$TOVAN_LIBDIR/tovanchart/$TOVAN_UNICODE ]] || fail "not installed: $TOVAN_LIBDIR/tovanchart/$TOVAN_UNICODE"
    "$prefix/bin/tovanchart" -o "$work/codes.job" -f "Courier         " -a 3 -z 3 -u >"$work/console" 2>&1 ||
      fail "the installed tool does not lay out code charts: $(<"$work/console")"
  fi
  if [[ " ${tools[*]} " == *" tovanview "* ]]; then
    "$prefix/bin/tovanview" "$(chart_job)" -o "$work/chart.png" >/dev/null
    [[ $(head -c 4 "$work/chart.png" | tail -c 3) == PNG ]] || fail "tovanview wrote no PNG image"
  fi

  include=$prefix/include/tovan
  for header in streamwriter/streamwriter.h truetype/tovanttlib.h jobreader/jobreader.h; do
    [[ -f $include/$header ]] || fail "not installed: $header"
  done
  mapfile -t headers < <(cd "$include" && find . -name '*.h' -printf '%P\n' | sort)
  for header in "${headers[@]}"; do
    echo "#include <$header>" |
      "$CXX" -std=c++20 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I"$include" -x c++ - ||
      fail "does not compile alone: $header"
  done
  ;;
man_pages)
  for tool in "${tools[@]}"; do
    page=$prefix/share/man/man1/$tool.1
    [[ -f $page ]] || fail "no man page: $page"
    warnings=$("$GROFF" -ww -z -man "$page" 2>&1) || fail "groff cannot read $page"
    [[ -z $warnings ]] || fail "groff warns on $page: $warnings"
    LC_ALL=C MANWIDTH=100 MANPAGER=cat "$MAN" -l "$page" >"$work/$tool.txt" 2>"$work/man-errors" ||
      fail "man -l cannot render $page: $(<"$work/man-errors")"
    grep -q "^NAME" "$work/$tool.txt" || fail "man -l renders no NAME section of $page"
    # Every option of the help, as the help writes it ("-o s", "--fonts DIR").
    help_of "$tool" | sed -n 's/^  \([^ ]\([^ ]\| [^ ]\)*\).*/\1/p' | while IFS= read -r option; do
      grep -qF -- "$option" "$work/$tool.txt" || fail "the man page of $tool does not list $option"
    done
  done
  ;;
find_package)
  "$CMAKE" -S "$here/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null
  "$CMAKE" --build "$work/consumer" >/dev/null
  "$work/consumer/consumer" "$TOVAN_FONT" "$(chart_job)"
  ;;
pkg_config)
  # Only the temporary prefix is searched, never the system's folders.
  flags=$(PKG_CONFIG_LIBDIR="$prefix/$TOVAN_LIBDIR/pkgconfig" "$PKG_CONFIG" --cflags --libs tovanttlib tovanjobreader)
  # shellcheck disable=SC2086  # the flags are separate words
  "$CXX" -std=c++20 -Wall -Wextra -Werror "$here/consumer/consumer.cpp" -o "$work/consumer" $flags
  "$work/consumer" "$TOVAN_FONT" "$(chart_job)"
  ;;
deb)
  (cd "$TOVAN_BUILD_DIR" && "$CPACK" -G DEB -B "$work/deb" >/dev/null)
  debs=("$work"/deb/*.deb)
  ((${#debs[@]} == 1)) || fail "cpack made ${#debs[@]} packages"
  [[ $(dpkg-deb --field "${debs[0]}" Version) == "$TOVAN_VERSION" ]] || fail "the package's version is not $TOVAN_VERSION"
  # Found by dpkg-shlibdeps: every tool links the C++ runtime.
  dpkg-deb --field "${debs[0]}" Depends | grep -q "libstdc++6" || fail "no dependencies found from the binaries"
  dpkg-deb --contents "${debs[0]}" | awk '{ print $NF }' >"$work/contents"
  converter=()
  [[ -n $TOVAN_CONVERTER ]] && converter=("./usr/$TOVAN_LIBDIR/tovanchart/$TOVAN_CONVERTER")
  [[ -n $TOVAN_UNICODE ]] && converter+=("./usr/$TOVAN_LIBDIR/tovanchart/$TOVAN_UNICODE")
  for file in "${tools[@]/#/./usr/bin/}" "${tools[@]/#/./usr/share/man/man1/}" "${converter[@]}" \
    ./usr/include/tovan/jobreader/jobreader.h ./usr/lib/cmake/tovan/tovanConfig.cmake; do
    [[ $file == *man1/* ]] && file=$file.1
    grep -qxF -- "$file" "$work/contents" || fail "not in the package: $file"
  done
  # What it installs is stripped: no debugging information in the programs, the module or
  # the static libraries, which keep the symbols that linking with them needs.
  dpkg-deb --extract "${debs[0]}" "$work/root"
  while IFS= read -r -d '' file; do
    if readelf --section-headers "$file" | grep -q '\.debug_'; then
      fail "debugging information in the package: ${file#"$work/root"}"
    fi
  done < <(find "$work/root/usr/bin" "$work/root/usr/$TOVAN_LIBDIR" -type f \( -perm -u+x -o -name '*.a' \) -print0)
  if [[ -n ${PKG_CONFIG:-} ]]; then
    prefix=$work/root/usr
    flags=$(PKG_CONFIG_LIBDIR="$prefix/$TOVAN_LIBDIR/pkgconfig" "$PKG_CONFIG" --cflags --libs tovanttlib tovanjobreader)
    # shellcheck disable=SC2086  # the flags are separate words
    "$CXX" -std=c++20 -Wall -Wextra -Werror "$here/consumer/consumer.cpp" -o "$work/consumer" $flags
    "$work/consumer" "$TOVAN_FONT" "$(chart_job)"
  fi
  ;;
*)
  echo "unknown check: $1" >&2
  exit 2
  ;;
esac
