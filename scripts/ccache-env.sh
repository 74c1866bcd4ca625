# Sourced by the build scripts from the checkout's top folder. Makes the compiler cache shared by
# every checkout of this project on the machine: paths under the checkout are hashed relative to
# it (the compile options map them out of debug information and __FILE__ as well), so a fresh
# clone of a commit built elsewhere compiles almost nothing. Nothing here depends on a setting
# made by hand; a ccache.conf of the user's own still applies to everything not set here.
export CCACHE_BASEDIR="$PWD"
# Precompiled headers: the cache hashes the header's inputs rather than the .gch's bytes and
# timestamps, and accepts a .gch made moments before the units that use it.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# A cold build of this project and its two lanes is several hundred megabytes of objects.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"

# The cache's hit and miss counters, for the summary line of a run.
ccache_counts() {
  command -v ccache >/dev/null 2>&1 || { echo "0 0"; return; }
  ccache --print-stats 2>/dev/null | awk '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
    $1 == "cache_miss" { misses += $2 }
    END { print hits + 0, misses + 0 }'
}
