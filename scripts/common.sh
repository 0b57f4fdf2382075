# Shared set-up for the two project commands: checks the Debian packages the build needs (an entry
# COMMAND:PACKAGE is satisfied by the command being on PATH) and
# installs what is missing (as root with apt-get; otherwise prints the exact command and stops).
set -euo pipefail

VORNAX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VORNAX_JOBS="${VORNAX_JOBS:-$(nproc)}"

VORNAX_BUILD_PACKAGES=(g++ cmake ninja-build pkg-config binutils libyaml-cpp-dev libcli11-dev
  libfmt-dev libmuparser-dev libgsl-dev pybind11-dev python3-dev
  libgraphviz-dev graphviz libmimalloc-dev)
# What the Python package vornax needs when it runs (sweeps on a Dask cluster and the optimisation
# on SciPy included).
VORNAX_PYTHON_PACKAGES=(python3-numpy python3-pandas python3-matplotlib python3-distributed
  python3-scipy)
# chromium renders the HTML reports in the Python tests (headless, off the network); mpmath is
# the high-precision arithmetic of the storage tank's reference script.
VORNAX_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev python3 python3-iapws iproute2
  python3-pytest chromium python3-mpmath)
# The Debian interpreter, for which those packages are installed (another python3 may come first
# on PATH).
VORNAX_PYTHON="${VORNAX_PYTHON:-/usr/bin/python3}"
# clang with the libFuzzer runtime, for scripts/fuzz (run briefly by scripts/run-tests).
VORNAX_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# Node.js and npm may come from another packaging than Debian's (which ships them as two packages
# that conflict with a bundled npm), so they are looked for as commands.
VORNAX_TEST_COMMANDS=(node:nodejs npm:npm)

missing_packages() {
  local p
  for p in "$@"; do
    case "$p" in
      *:*) command -v "${p%%:*}" >/dev/null 2>&1 || echo "${p#*:}" ;;
      *) dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p" ;;
    esac
  done
}

ensure_packages() {
  local missing
  missing=$(missing_packages "$@" | tr '\n' ' ')
  missing="${missing% }"
  [ -z "${missing// /}" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "== installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing
  else
    echo "These Debian packages are missing. Install them, then run this command again:" >&2
    echo "  sudo apt-get install -y $missing" >&2
    echo "or, where there is no sudo (a fresh Debian has none), with root's password:" >&2
    echo "  su -c 'apt-get update && apt-get install -y $missing'" >&2
    exit 1
  fi
}

# The npm package the psychrometric tests compare against, kept under tests/oracles. Without the
# npm registry it cannot be had: VORNAX_SKIP_ORACLES=1 then runs the rest, and the tests that need
# it skip, saying why.
oracle_help() {
  local registry
  registry=$(npm config get registry 2>/dev/null || echo "https://registry.npmjs.org/")
  cat <<EOF
The test oracle (the npm package psychrolib) could not be installed: npm needs the npm registry,
$registry, to fetch it.
- Behind a proxy that has a CA of its own, point npm at that CA and run this command again:
    export NODE_EXTRA_CA_CERTS=/path/to/ca.pem
  or
    npm config set cafile /path/to/ca.pem
  (and for the proxy itself: npm config set proxy http://HOST:PORT)
- Or run everything else, without the psychrolib comparisons (they skip, giving this reason):
    VORNAX_SKIP_ORACLES=1 $0
EOF
}

ensure_test_oracles() {
  local oracles="$VORNAX_ROOT/tests/oracles"
  [ -f "$oracles/node_modules/psychrolib/package.json" ] && return 0
  if [ "${VORNAX_SKIP_ORACLES:-0}" = 1 ]; then
    echo "== without the test oracles (VORNAX_SKIP_ORACLES=1): the psychrolib comparisons skip"
    return 0
  fi
  echo "== installing the test oracles (npm)"
  if ! npm install --prefix "$oracles" --no-audit --no-fund --loglevel=error; then
    oracle_help >&2
    exit 1
  fi
}
