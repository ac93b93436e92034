#!/bin/sh
# Maps a drive letter of the test prefix to a scratch folder that Wine reports
# as removable (or, with "plain", as whatever Wine takes a folder for), or
# takes that mapping away again. Wine's mount manager reads the drive types of
# "Software\Wine\Drives" only when it starts, so mapping a removable drive
# restarts the prefix's wineserver (and its services) once. A mapping that
# cannot be made fails (and so do the tests that need it); a letter the prefix
# already uses for something else is left alone and reported. Unmapping takes
# away only the mapping this script made.
#   removable_drive.sh map|unmap WINE_RUN PREFIX LETTER FOLDER [removable|plain]
set -u
action=$1 wine_run=$2 prefix=$3 letter=$4 folder=$5 kind=${6:-removable}
link="$prefix/dosdevices/$letter:"
fail() {
  echo "removable_drive.sh: drive $letter: $*" >&2
  exit 1
}
case "$action" in
map)
  [ -d "$prefix/dosdevices" ] || fail "the prefix $prefix has no dosdevices folder"
  if [ -e "$link" ] || [ -L "$link" ]; then
    [ "$(readlink "$link")" = "$folder" ] || fail "is already $(readlink "$link"), not the test's folder"
  else
    mkdir -p "$folder" && touch "$folder/tessik-drive-marker" && ln -s "$folder" "$link" ||
      fail "could not be linked to $folder"
  fi
  if [ "$kind" = plain ]; then
    "$wine_run" cmd /c "if exist $letter:\\tessik-drive-marker (exit 0) else (exit 1)" </dev/null >/dev/null 2>&1 ||
      fail "was mapped, but Windows programs do not see the test's folder there"
    exit 0
  fi
  "$wine_run" reg add 'HKLM\Software\Wine\Drives' /v "$letter:" /d floppy /f >/dev/null 2>&1 ||
    fail "could not be registered as a removable drive"
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1
  WINEPREFIX="$prefix" wineserver -w >/dev/null 2>&1
  # As the session does: a lasting server, and the services started detached,
  # so that they cannot hold a later test's output open.
  WINEPREFIX="$prefix" wineserver -p >/dev/null 2>&1
  "$wine_run" cmd /c exit </dev/null >/dev/null 2>&1
  "$wine_run" cmd /c "if exist $letter:\\tessik-drive-marker (exit 0) else (exit 1)" </dev/null >/dev/null 2>&1 ||
    fail "was mapped, but Windows programs do not see the test's folder there"
  ;;
unmap)
  [ "$(readlink "$link")" = "$folder" ] || exit 0
  rm "$link"
  [ "$kind" = plain ] && exit 0
  "$wine_run" reg delete 'HKLM\Software\Wine\Drives' /v "$letter:" /f >/dev/null 2>&1
  ;;
esac
exit 0
