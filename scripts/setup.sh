# Shared set-up for ./demo and ./test: packages, build, private PostgreSQL.
# Sourced, not run.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="$ROOT/build"

PACKAGES=(
  build-essential cmake ninja-build clang-format pkgconf
  qt6-base-dev qt6-base-dev-tools libqt6sql6-psql libgl-dev
  libqt6sql6-sqlite # tests: a host connection that is not PostgreSQL
  postgresql-15 postgresql-15-orafce postgresql-contrib
  libcups2-dev poppler-utils locales cups
  libzint-dev fonts-dejavu-core libzbar-dev libdmtx-dev
  gsoap valgrind
  libxml2-dev libxmlsec1-dev openssl # the supplier's invoice XML and its signature (tests sign with openssl)
)

# The users' locale: the GUI tests also run in it.
USERS_LOCALE="pt_BR.UTF-8"

log() { printf '%s\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi
}

install_missing_packages() {
  install_packages
  generate_users_locale
}

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# Enabled in /etc/locale.gen and generated unless the system already has it.
generate_users_locale() {
  locale -a 2>/dev/null | grep -qix "${USERS_LOCALE/UTF-8/utf8}" && return 0
  log "Generating the locale $USERS_LOCALE"
  as_root sed -i "s/^# *\(${USERS_LOCALE} UTF-8\)/\1/" /etc/locale.gen
  grep -qx "${USERS_LOCALE} UTF-8" /etc/locale.gen || echo "${USERS_LOCALE} UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
}

# CONFERENCIA_WERROR=ON in the environment makes our warnings errors (CI does).
build_project() {
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        ${CONFERENCIA_WERROR:+-DCONFERENCIA_WERROR="$CONFERENCIA_WERROR"} >/dev/null
  cmake --build "$BUILD_DIR" -j"$(nproc)"
}

# Commands run when the calling script exits, whatever the reason, last
# registered first.
ON_EXIT=()
run_on_exit() {
  local i
  for ((i = ${#ON_EXIT[@]} - 1; i >= 0; i--)); do eval "${ON_EXIT[i]}" >/dev/null 2>&1 || true; done
}
trap run_on_exit EXIT
on_exit() { ON_EXIT+=("$1"); }

# A private server for the calling script's run. Every run that uses it
# holds a shared lock on its users file while it runs; a server that was
# running before any run (started by hand) is left running. The last run to
# leave, the one that can take the lock alone, stops a server that runs
# started.
use_private_server() {
  local ctl="$1" name="$2" users start
  mkdir -p "$BUILD_DIR"
  exec {users}>>"$BUILD_DIR/.$name.users"
  flock -s "$users"
  exec {start}>>"$BUILD_DIR/.$name.start"
  flock -x "$start"
  if ! "$ROOT/scripts/$ctl" status >/dev/null 2>&1; then
    # The server must not inherit the locks: it would hold them for ever.
    eval '"$ROOT/scripts/$ctl" start >/dev/null '"$users"'>&- '"$start"'>&-'
    touch "$BUILD_DIR/.$name.started"
  fi
  exec {start}>&-
  on_exit "stop_private_server $ctl $name $users"
}

stop_private_server() {
  local ctl="$1" name="$2" users="$3"
  flock -x -n "$users" || return 0
  if [ -f "$BUILD_DIR/.$name.started" ]; then
    "$ROOT/scripts/$ctl" stop
    rm -f "$BUILD_DIR/.$name.started"
  fi
}

# Starts the private PostgreSQL instance and makes the host database current
# (the template the tests copy, and the demo database).
start_private_database() {
  use_private_server pgctl pg
  "$ROOT/scripts/pgctl" "${PGCTL_LOAD:-prepare}"
  export CONFERENCIA_DB="$("$ROOT/scripts/pgctl" conninfo)"
  export CONFERENCIA_ADMIN_DB="$("$ROOT/scripts/pgctl" conninfo --admin)"
}

# Starts the private CUPS scheduler that label output goes through.
start_private_cups() {
  use_private_server cupsctl cups
  export CUPS_SERVER="$("$ROOT/scripts/cupsctl" server)"
}
