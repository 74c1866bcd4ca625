#!/usr/bin/env bash
# Makes the Debian packages from a build folder's install rules, checks them with lintian (no
# errors, no warning of those put right; the others are listed in docs/architecture.md with their
# reasons), unpacks them into a
# temporary root and runs the suite from there on the offscreen platform: the client's and the
# service's command lines, the viewer on a sample export until its window shows, the hook library
# loaded by its SONAME, the desktop files validated and the man pages read.
#   scripts/install-check.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "${1:?usage: install-check.sh BUILD_FOLDER}" && pwd)
work=$(mktemp -d)
trap 'kill "${viewer_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

step() { echo "install check: $*"; }

step "making the packages"
rm -rf "$build/packages"
(cd "$build" && cpack --config CPackConfig.cmake -B "$build/packages" >"$work/cpack.log") ||
  { cat "$work/cpack.log"; exit 1; }
debs=("$build"/packages/*.deb)
for deb in "${debs[@]}"; do
  step "$(basename "$deb"): $(dpkg-deb -f "$deb" Depends | cut -c1-100)..."
  # A description given to CMake as a list reaches the control file with its separators, unseen by
  # lintian.
  if dpkg-deb -f "$deb" Description | grep -q ';'; then
    echo "$(basename "$deb"): the description carries CMake list separators:"; dpkg-deb -f "$deb" Description
    exit 1
  fi
done

step "lintian"
lintian --fail-on error "${debs[@]}" | tee "$work/lintian.log"
# Warnings that came and went: a link on the PATH with no page of its own, and CPack's ldconfig calls
# for the page engine's module, which lies outside the linker's path.
for tag in no-manual-page maintscript-calls-ldconfig; do
  if grep -q ": $tag" "$work/lintian.log"; then
    echo "lintian warns of $tag again"; exit 1
  fi
done

root="$work/root"
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
bin="$root/usr/bin"
libdir=$(cd "$root/usr/lib" && dirname "$(find . -name 'libglimhook.so.1' | head -1)")
# The viewer's second name, which the client copies into an export, lies off the PATH and names
# the installed viewer.
viewer_link="$root/usr/libexec/stavlin/Tutorvale_Viewer"
[ "$(readlink -f "$viewer_link")" = "$(readlink -f "$bin/stavlin_viewer")" ] ||
  { echo "$viewer_link does not lead to the installed viewer"; exit 1; }
[ ! -e "$bin/Tutorvale_Viewer" ] || { echo "Tutorvale_Viewer lies on the PATH"; exit 1; }
step "the client's copy of the viewer lies off the PATH: ${viewer_link#"$root"}"
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

step "stavdesk --version: $("$bin/stavdesk" --version)"
"$bin/hopperly_enterprise_service" --help | grep -q -- "--foreground"
step "hopperly_enterprise_service --help answers"
"$bin/stavlin_sample_server" --version >/dev/null
step "stavlin_sample_server --version answers"

"$build/tests/support/tools/sample_export" "$work/export" >/dev/null
QT_LOGGING_RULES="stavlin.viewer.export.info=true" "$bin/stavlin_viewer" "$work/export" 2>"$work/viewer.log" &
viewer_pid=$!
for _ in $(seq 1 300); do
  grep -q "showing .* records of" "$work/viewer.log" && break
  kill -0 "$viewer_pid" 2>/dev/null || { cat "$work/viewer.log"; echo "the viewer ended before its window showed"; exit 1; }
  sleep 0.1
done
grep -q "showing .* records of" "$work/viewer.log" || { cat "$work/viewer.log"; echo "the viewer's window never showed"; exit 1; }
kill "$viewer_pid"
step "stavlin_viewer showed the sample export: $(grep -o 'showing .* records' "$work/viewer.log")"

LD_LIBRARY_PATH="$root/usr/lib/$libdir" python3 -c 'import ctypes; ctypes.CDLL("libglimhook.so.1").CreateHook'
step "libglimhook.so.1 loads by its SONAME"

desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
step "desktop entries and metainfo are valid"
# Each program's page: its own command in the header and NAME, no complaint from man, and every
# argument its --help lists explained under OPTIONS.
help_arguments() {  # the first word of each line of --help that lists arguments ("  -h, --help  ...")
  "$bin/$1" --help | awk '/^  [^ ]/ { n = 1; while ($n ~ /,$/) { sub(/,$/, "", $n); print $n; n++ } print $n }'
}
for page in stavdesk stavlin_viewer hopperly_enterprise_service stavlin_sample_server; do
  file="$root/usr/share/man/man1/$page.1.gz"
  test -s "$file" || { echo "no man page for $page"; exit 1; }
  shown=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -E ascii -l "$file")
  [[ "$(head -1 <<<"$shown")" == "${page^^}(1) "* ]] ||
    { echo "$page(1) is headed: $(head -1 <<<"$shown" | tr -s ' ')"; exit 1; }
  lexgrog "$file" | grep -qF ": \"$page - " || { echo "$page(1) NAME: $(lexgrog "$file")"; exit 1; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$page(1): $warnings"; exit 1; }
  options=$(sed -n '/^OPTIONS$/,/^[A-Z]/p' <<<"$shown")
  for argument in $(help_arguments "$page"); do
    grep -qFw -- "$argument" <<<"$options" || { echo "$page(1) does not explain $argument"; exit 1; }
  done
done
step "man pages name their own programs and explain every argument of --help"

# The service's units: they name the installed program, systemd reads them as written, and neither
# is exposed above 5 by systemd-analyze's offline review. A user manager's service runs as its user
# and holds no capabilities, which the review cannot know from the unit: the user unit is scored
# without the checks of User= and of the capability bounding set (scripts/user-unit-security.json).
system_unit="$root/usr/lib/systemd/system/hopperly_enterprise_service@.service"
user_unit="$root/usr/lib/systemd/user/hopperly_enterprise_service.service"
for unit in "$system_unit" "$user_unit"; do
  grep -qx 'ExecStart="/usr/bin/hopperly_enterprise_service"' "$unit" ||
    { cat "$unit"; echo "$(basename "$unit") does not start /usr/bin/hopperly_enterprise_service"; exit 1; }
done
mkdir -p "$work/units/system" "$work/units/user"
sed "s#/usr/bin/#$bin/#" "$system_unit" >"$work/units/system/$(basename "$system_unit")"
sed "s#/usr/bin/#$bin/#" "$user_unit" >"$work/units/user/$(basename "$user_unit")"
systemd-analyze verify "$work/units/system/hopperly_enterprise_service@.service"
systemd-analyze --user verify "$work/units/user/hopperly_enterprise_service.service"
step "the service's units pass systemd-analyze verify"
systemd-analyze security --offline=yes --threshold=50 "$system_unit" >"$work/security.log" ||
  { cat "$work/security.log"; echo "the system unit is exposed above 5"; exit 1; }
step "system unit: $(tail -1 "$work/security.log" | sed 's/^.*Overall //')"
systemd-analyze security --user --offline=yes --threshold=50 \
  --security-policy="$(dirname "$0")/user-unit-security.json" "$user_unit" >"$work/security.log" ||
  { cat "$work/security.log"; echo "the user unit is exposed above 5"; exit 1; }
step "user unit: $(tail -1 "$work/security.log" | sed 's/^.*Overall //')"

# An install to another prefix names the program there, and puts the user unit where a user
# manager reads it: below lib/ for /usr and /usr/local, below the data folder (~/.local/share for
# ~/.local) otherwise.
DESTDIR="$work/dest" cmake --install "$build" --prefix /usr/local --component suite >/dev/null
grep -qx 'ExecStart="/usr/local/bin/hopperly_enterprise_service"' \
  "$work/dest/usr/local/lib/systemd/user/hopperly_enterprise_service.service"
grep -qx 'ExecStart="/usr/local/bin/hopperly_enterprise_service"' \
  "$work/dest/usr/local/lib/systemd/system/hopperly_enterprise_service@.service"
home_prefix="$work/home/.local"
cmake --install "$build" --prefix "$home_prefix" --component suite >/dev/null
grep -qx "ExecStart=\"$home_prefix/bin/hopperly_enterprise_service\"" \
  "$home_prefix/share/systemd/user/hopperly_enterprise_service.service"
test -x "$home_prefix/bin/hopperly_enterprise_service"
step "installs to /usr/local and ~/.local name their own program"
