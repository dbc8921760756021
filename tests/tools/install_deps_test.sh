#!/usr/bin/env bash
# Runs tools/install-deps against stand-ins for dpkg-query, apt-get and sudo: dpkg is asked
# once for all packages, nothing is installed when every package is there, and on a machine
# that lacks some (unknown to dpkg, or removed with only its configuration left) exactly those
# are installed.
# Usage: install_deps_test.sh <tools/install-deps>
set -eu
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir "$work/bin"
# dpkg-query -W -f=<format> <package>...: the format's ${Package} and ${Status} filled from
# $work/status ("<package> <status>" lines); an unknown package is named on standard error
# and makes the exit status 1, as dpkg does.
cat >"$work/bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
echo "dpkg-query $*" >>"$WORK/calls"
format=
rc=0
for arg in "$@"; do
  case $arg in
    -W) ;;
    -f=*) format=${arg#-f=} ;;
    *)
      status=$(awk -v p="$arg" '$1 == p { sub(/^[^ ]* /, ""); print; exit }' "$WORK/status")
      if [ -z "$status" ]; then
        echo "dpkg-query: no packages found matching $arg" >&2
        rc=1
        continue
      fi
      out=${format//'${Package}'/$arg}
      printf '%b' "${out//'${Status}'/$status}"
      ;;
  esac
done
exit $rc
EOF
cat >"$work/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "apt-get $*" >>"$WORK/calls"
EOF
cat >"$work/bin/sudo" <<'EOF'
#!/usr/bin/env bash
exec "$@"
EOF
chmod +x "$work/bin/"*
export WORK=$work PATH="$work/bin:$PATH"

# The packages the script names, from its list.
mapfile -t packages < <(sed -n '/^packages=(/,/^)/p' "$script" | grep -v '^ *#' | sed '1d;$d' | tr -s ' ' '\n' |
  grep -v '^$')
[ "${#packages[@]}" -gt 10 ] || fail "the package list was not read: ${packages[*]}"

# Everything installed.
for p in "${packages[@]}"; do echo "$p install ok installed"; done >"$work/status"
: >"$work/calls"
"$script" || fail "exit status $? with every package installed"
[ "$(grep -c '^dpkg-query' "$work/calls")" = 1 ] || fail "dpkg was asked $(grep -c '^dpkg-query' "$work/calls") times"
if grep -q '^apt-get' "$work/calls"; then fail "apt-get ran with every package installed"; fi

# A fresh machine that has some: one unknown to dpkg, one removed with its configuration left.
unknown=${packages[2]}
removed=${packages[5]}
for p in "${packages[@]}"; do
  case $p in
    "$unknown") ;;
    "$removed") echo "$p deinstall ok config-files" ;;
    *) echo "$p install ok installed" ;;
  esac
done >"$work/status"
: >"$work/calls"
"$script" || fail "exit status $? with two packages missing"
[ "$(grep -c '^dpkg-query' "$work/calls")" = 1 ] || fail "dpkg was asked more than once"
grep -q '^apt-get .*update' "$work/calls" || fail "the package lists were not updated"
install=$(grep '^apt-get .* install ' "$work/calls") || fail "nothing was installed"
[ "${install##* install -y -q --no-install-recommends }" = "$unknown $removed" ] ||
  fail "installed: $install (wanted $unknown $removed)"
echo ok
