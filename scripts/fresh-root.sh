#!/usr/bin/env bash
# `make deb` on a fresh Debian 12 system, as a new user or a build machine
# meets it: a minimal root (debootstrap minbase, with git and make only), a
# clone of this checkout's HEAD in it, and there `make deb`, whose other
# needs scripts/ensure-deps.sh has to install; then the autopkgtest
# (debian/tests) on the package just built, installed in that root.
#   scripts/fresh-root.sh [FOLDER]      (default build-fresh-root; as root)
# FOLDER/root is made anew each run.  JOBS and VERBED_CMAKE_FLAGS are passed
# on to `make deb`.  The packages come from the Debian archive this
# machine's apt uses, or from DEBIAN_MIRROR.  The root's mounts (/proc, a
# pty file system of its own) are made in a private mount namespace and go
# when the run ends, and so does every process the run left behind.
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-build-fresh-root}
suite=bookworm
[ "$(id -u)" -eq 0 ] || { echo "fresh-root: needs root (debootstrap, chroot)" >&2; exit 1; }
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
root=$folder/root

# The first Debian archive of this machine's apt sources (deb822 or one-line
# form), leaving out the security archive, which holds updates only.
mirror=${DEBIAN_MIRROR:-$(cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
  grep -v security | awk '
    /^URIs:/ { print $2; exit }
    /^deb / { sub(/^deb +(\[[^]]*\] +)?/, ""); print $1; exit }' || true)}
[ -n "$mirror" ] || { echo "fresh-root: no Debian archive in /etc/apt; set DEBIAN_MIRROR" >&2; exit 1; }

start=$SECONDS
rm -rf "$root"
echo "fresh-root: debootstrap $suite (minbase, git, make) into $root"
debootstrap --variant=minbase --include=git,make "$suite" "$root" "$mirror" >"$folder/debootstrap.log" 2>&1 || {
  tail -n 30 "$folder/debootstrap.log"
  exit 1
}
# The machine's apt settings (a proxy, how it treats the archive's dates)
# hold in the root too; its own sources.list names the same archive.
cp -n /etc/apt/apt.conf.d/* "$root/etc/apt/apt.conf.d/" 2>/dev/null || true
git clone -q "$checkout" "$root/src/verbed"
echo "fresh-root: root ready in $((SECONDS - start)) s; make deb in the clone"

# Inside the root: a login's bare environment, `make deb`, and then the
# autopkgtest, which installs the package there (null runner: the root is
# the test bed).
inside=$(cat <<'EOF'
set -euo pipefail
cd /src/verbed
make deb
bash scripts/ensure-deps.sh autopkgtest
echo "== autopkgtest (at ${SECONDS}s in the root)"
cd build-deb
# Its whole output (apt's for the test's packages among it) only when it
# fails; otherwise the test's own lines and the verdict.
rm -rf autopkgtest
if ! autopkgtest --output-dir=autopkgtest verbed_*.deb verbed_*.dsc -- null >autopkgtest.log 2>&1; then
  cat autopkgtest.log
  exit 1
fi
cat autopkgtest/e2e-stdout autopkgtest/summary
EOF
)
unshare --mount --pid --fork --propagation private -- bash -euc '
  root=$1
  shift
  mount -t proc proc "$root/proc"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
  mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
  mount -t tmpfs tmpfs "$root/dev/shm"
  exec chroot "$root" "$@"
' bash "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  JOBS="${JOBS:-$(nproc)}" VERBED_CMAKE_FLAGS="${VERBED_CMAKE_FLAGS:-}" bash -c "$inside"
echo "fresh-root: make deb and the autopkgtest passed in a fresh root in $((SECONDS - start)) s"
