#!/usr/bin/env bash
# Debian's source packages through a private apt setup, sourced by the
# scripts that build libraries from them (tools/lib_build.sh,
# tools/box2d_source.sh, tools/arm64/build_libs.sh). A source list of our own (the deb-src twins of
# the system's Debian lines) and our own index folders leave the system's
# apt setup untouched.
#   flak_cache_root                  the cache folder of everything built outside the tree
#   flak_debian_source_setup         sets flak_apt_opts (refreshes the lists once a day)
#   flak_debian_source_version PKG   the version Debian has (exit 1 when it has none)
#   flak_debian_source_fetch DIR PKG...  unpacks the sources into DIR

flak_cache_root() {
  echo "${FLAK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/flak}"
}

flak_debian_source_setup() {
  local aptdir f stamp
  aptdir="$(flak_cache_root)/apt"
  mkdir -p "$aptdir/parts" "$aptdir/lists/partial" "$aptdir/cache/archives/partial" || return 1
  : >"$aptdir/sources.list"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >>"$aptdir/sources.list"
  fi
  rm -f "$aptdir/parts/"*.sources
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed 's/^Types:.*$/Types: deb-src/' "$f" >"$aptdir/parts/$(basename "$f")"
  done
  flak_apt_opts=(-o "Dir::Etc::SourceList=$aptdir/sources.list" -o "Dir::Etc::SourceParts=$aptdir/parts"
    -o "Dir::State::Lists=$aptdir/lists" -o "Dir::Cache=$aptdir/cache" -q)
  # apt hands downloads to its unprivileged user, who cannot enter a home
  # folder; our own lists are ours to fetch.
  [ "$(id -u)" -eq 0 ] && flak_apt_opts+=(-o "APT::Sandbox::User=root")
  stamp="$aptdir/lists/.updated"
  # One refresh at a time: several builds may start together.
  (
    flock 8
    if [ ! -f "$stamp" ] || [ -n "$(find "$stamp" -mmin +1440 2>/dev/null)" ]; then
      if apt-get "${flak_apt_opts[@]}" update >"$aptdir/update.log" 2>&1; then
        touch "$stamp"
      else
        echo "flak: could not refresh the source package lists (see $aptdir/update.log); using the ones we have" >&2
      fi
    fi
  ) 8>"$aptdir/update.lock"
}

flak_debian_source_version() {
  local dsc v
  # Read under the lists' lock, so a refresh by another build is not read half-written.
  dsc=$( (flock -s 8 && apt-get "${flak_apt_opts[@]}" source --print-uris "$1" 2>/dev/null) 8>"$(flak_cache_root)/apt/update.lock" |
    awk '{print $2}' | grep '\.dsc$' | head -1 || true)
  if [ -z "$dsc" ]; then
    echo "flak: Debian's source package $1 is not in the package lists (is dpkg-dev installed, is the archive reachable?)" >&2
    return 1
  fi
  v=${dsc%.dsc}
  echo "${v#*_}"
}

flak_debian_source_fetch() {
  local dir=$1
  shift
  mkdir -p "$dir" && (cd "$dir" && apt-get "${flak_apt_opts[@]}" source "$@")
}
