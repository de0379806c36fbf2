# Sourced by the end-to-end scripts (kept out of tests/e2e/ itself, where every
# *.sh is run as a test): counting checks and waiting for a condition.

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
wait_for() { # wait_for SECS CMD...: CMD every 0.1 s until it succeeds, at most SECS s
  local end=$((${EPOCHREALTIME//[!0-9]/} + $1 * 1000000)); shift
  until "$@"; do ((${EPOCHREALTIME//[!0-9]/} < end)) || return 1; sleep 0.1; done
}
check() { # check WHAT CONDITION...: a pass or a fail, as the condition holds
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
refused() { # refused WHAT ARGS...: "$tool" ARGS ends with status 2, one line on stderr, nothing on stdout
  local what=$1; shift
  "$tool" "$@" >out.txt 2>err.txt
  local rc=$?
  check "$what: status 2 (was $rc)" test $rc -eq 2
  check "$what: one line on stderr" test "$(wc -l <err.txt)" -eq 1
  check "$what: nothing on stdout" test ! -s out.txt
  sed 's/^/    /' err.txt
}
wait_at_most() { # wait_at_most SECS PID: the status of the shell's child PID, or 137 once it has run SECS s more (it is then killed)
  local end=$((${EPOCHREALTIME//[!0-9]/} + $1 * 1000000)) pid=$2
  while kill -0 "$pid" 2>/dev/null; do
    case $(ps -o stat= -p "$pid" 2>/dev/null) in Z*) break ;; esac  # ended, not yet waited for
    if ((${EPOCHREALTIME//[!0-9]/} >= end)); then kill -KILL "$pid" 2>/dev/null; break; fi
    sleep 0.05
  done
  wait "$pid"
}
