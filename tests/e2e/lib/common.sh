# Sourced by the end-to-end scripts (kept out of tests/e2e/ itself, where every
# *.sh is run as a test): counting checks and waiting for a condition.

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
wait_for() { # wait_for SECS CMD...: CMD every 0.1 s until it succeeds, at most SECS s
  local end=$((${EPOCHREALTIME//[!0-9]/} + $1 * 1000000)); shift
  until "$@"; do ((${EPOCHREALTIME//[!0-9]/} < end)) || return 1; sleep 0.1; done
}
