#!/usr/bin/env bash
# Every program that the tests run must come from a package that
# scripts/install-deps.sh installs (directly or as a dependency, or present on
# every Debian system), unless the script that runs it checks for it first
# (command -v). A machine that happens to have a tool must not hide that a
# fresh one lacks it.
#   commands_installed.sh SOURCE_DIR BUILD_DIR
# Scanned: the scripts that ctest runs (from BUILD_DIR) and the scripts they
# source, and the programs the C++ tests start by name.
set -euo pipefail
source_dir=$1
build_dir=$2

# The scripts ctest runs, then those they source.
mapfile -t scripts < <(grep -rhoE --include=CTestTestfile.cmake '"/[^"]+\.sh"' "$build_dir" | tr -d '"' | sort -u)
for script in "${scripts[@]}"; do
  sed -nE 's|^[[:space:]]*source "\$\(dirname "\$0"\)/([^"]+)".*|\1|p' "$script" | while read -r sourced; do
    realpath "$(dirname "$script")/$sourced"
  done
done >"${TMPDIR:-/tmp}/sourced.$$"
mapfile -t -O "${#scripts[@]}" scripts < <(sort -u "${TMPDIR:-/tmp}/sourced.$$")
rm -f "${TMPDIR:-/tmp}/sourced.$$"
[ ${#scripts[@]} -gt 0 ] || { echo "no test scripts found in $build_dir" >&2; exit 1; }

# The first word of every command in a bash script: at a line's start or after
# ; & | ( { !, past keywords, assignments and env/exec/command, and every
# $(word. Quoted strings (also over several lines), comments, here-documents,
# arithmetic and case patterns are left out.
shell_commands() {
  awk '
    function take(segment,   n, words, i, w) {
      n = split(segment, words, /[ \t]+/)
      for (i = 1; i <= n; i++) {
        w = words[i]
        if (w == "-u") { i++; continue }  # env -u NAME
        if (w == "" || w ~ /^(if|then|do|else|elif|while|until|time|exec|command|env|nice|!)$/ || w ~ /^[A-Za-z_][A-Za-z0-9_]*=/ || w ~ /^-/) continue
        if (w ~ /^(for|case|in|function|select|local|declare|export|readonly)$/) return
        if (w ~ /^[A-Za-z][A-Za-z0-9_.+-]*$/) print w
        return
      }
    }
    heredoc != "" { line = $0; if (strip_tabs) sub(/^\t+/, "", line); if (line == heredoc) heredoc = ""; next }
    /\\$/ { joined = joined substr($0, 1, length($0) - 1) " "; next }
    {
      line = joined $0
      joined = ""
      if (quote != "") {
        at = index(line, quote)
        if (at == 0) next
        line = substr(line, at + 1)
        quote = ""
      }
      sub(/(^|[ \t])#.*/, "", line)
      rest = line
      while (match(rest, /\$\(/)) {
        rest = substr(rest, RSTART + 2)
        take(rest)
      }
      if (match(line, /<<-?[ \t]*["\047]?[A-Za-z_]+/)) {
        heredoc = substr(line, RSTART, RLENGTH); strip_tabs = heredoc ~ /^<<-/
        gsub(/^<<-?[ \t]*["\047]?/, "", heredoc)
      }
      gsub(/"([^"\\]|\\.)*"|\047[^\047]*\047/, "%", line)
      if (match(line, /["\047]/)) { quote = substr(line, RSTART, 1); line = substr(line, 1, RSTART - 1) }
      # Escaped characters, arithmetic, array assignments, parameter expansions, and the pattern of a case branch.
      gsub(/\\./, "%", line)
      sub(/\(\(.*\)\)/, "", line)
      gsub(/[A-Za-z_][A-Za-z0-9_]*\+?=\([^)]*\)/, "%", line)  # array assignments hold words, not commands
      gsub(/\$\{[^}]*\}|\{[A-Za-z_][A-Za-z0-9_]*\}[<>]/, "%", line)
      sub(/^[ \t]*[^ \t();|&{}$%]+(\|[^();|&{}$%]+)*\)/, "", line)
      n = split(line, segments, /;|&&|\|\||\||&|\(|\)|\{|\}|`/)
      for (s = 1; s <= n; s++) take(segments[s])
    }
  ' "$@"
}

# The programs the C++ tests start by name (QProcess, the test's runner, system()).
cpp_commands() {
  grep -hoE '(start|run|system|popen|execlp|execvp)\((QStringLiteral\()?"[A-Za-z][A-Za-z0-9_.+-]*' "$@" |
    sed -E 's/.*"//'
}

mapfile -t sources < <(find "$source_dir/tests" \( -path '*/windows' -o -path '*/fuzz' \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) ! -name '*Windows*' -print)

# Checked by the script that uses them: command -v NAME.
checked=$(grep -hoE 'command -v [A-Za-z][A-Za-z0-9_.+-]*' "${scripts[@]}" | awk '{ print $3 }' | sort -u)
# Functions of the scripts, bash's own words, and the project's own programs.
functions=$(grep -hoE '^[[:space:]]*(function[[:space:]]+)?[A-Za-z_][A-Za-z0-9_-]*[[:space:]]*\(\)' "${scripts[@]}" |
  sed -E 's/^[[:space:]]*(function[[:space:]]+)?//; s/[[:space:]]*\(\)//' | sort -u)
own() { [[ $1 == kelvanor* ]]; }

# The packages the tests get: the default set of install-deps.sh and all they depend on.
mapfile -t wanted < <("$source_dir/scripts/install-deps.sh" --list)
installed=$({
  printf '%s\n' "${wanted[@]}"
  apt-cache depends --installed --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances "${wanted[@]}" 2>/dev/null | grep -v '^[ <]' | sed 's/:.*//'
} | sort -u)

# The files a program may be known to dpkg by: its path and where its links
# lead, each also in the merged /usr form and without it.
file_names() {
  local path
  for path in "$1" "$(readlink -f "$1")"; do
    echo "$path"
    echo "${path#/usr}"
    echo "/usr$path"
  done
}

# The programs to look at, each with its place in the system's folders (not
# /usr/local: a fresh machine has nothing there).
declare -A path_of
names=()
while read -r name; do
  if type -t "$name" | grep -qE '^(builtin|keyword)$' || grep -qxF "$name" <<<"$functions" ||
    grep -qxF "$name" <<<"$checked" || own "$name"; then
    continue
  fi
  names+=("$name")
  path_of[$name]=$(PATH=/usr/sbin:/usr/bin:/sbin:/bin type -P "$name") || true
done < <({ shell_commands "${scripts[@]}"; cpp_commands "${sources[@]}"; } | sort -u)

# Which package holds each of those files, asked in one go.
declare -A package_of
while IFS= read -r line; do
  package_of[${line#*: }]=${line%%[:,]*}
done < <(for name in "${names[@]}"; do [ -z "${path_of[$name]}" ] || file_names "${path_of[$name]}"; done |
  sort -u | xargs dpkg-query -S 2>/dev/null | grep -v '^diversion by')
# Packages on every Debian system, a debootstrap minbase root too.
everywhere=$(dpkg-query -W -f='${Package} ${Essential} ${Priority}\n' | awk '$2 == "yes" || $3 == "required" { print $1 }')

faults=0
for name in "${names[@]}"; do
  path=${path_of[$name]} package=
  if [ -z "$path" ]; then
    echo "$name: not installed; add its package to scripts/install-deps.sh"
    faults=$((faults + 1))
    continue
  fi
  while read -r file; do
    package=${package_of[$file]:-}
    [ -z "$package" ] || break
  done < <(file_names "$path")
  if [ -z "$package" ]; then
    echo "$name ($path): from no Debian package"
    faults=$((faults + 1))
  elif ! grep -qxF "$package" <<<"$installed"$'\n'"$everywhere"; then
    echo "$name: its package $package is not installed by scripts/install-deps.sh"
    faults=$((faults + 1))
  fi
done

echo "${#scripts[@]} scripts and ${#sources[@]} C++ files scanned, ${#names[@]} programs; $faults not installed by scripts/install-deps.sh"
[ "$faults" -eq 0 ]
