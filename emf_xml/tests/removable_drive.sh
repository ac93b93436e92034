#!/bin/sh
# Maps a drive letter of the test prefix to a scratch folder that Wine reports
# as removable, or takes that mapping away again. Wine's mount manager reads the
# drive types of "Software\Wine\Drives" only when it starts, so mapping restarts
# the prefix's wineserver (and its services) once. A letter the prefix already
# has is left alone, and so is a mapping this script did not make.
#   removable_drive.sh map|unmap WINE_RUN PREFIX LETTER FOLDER
set -u
action=$1 wine_run=$2 prefix=$3 letter=$4 folder=$5
link="$prefix/dosdevices/$letter:"
[ -d "$prefix/dosdevices" ] || exit 0
case "$action" in
map)
  [ -e "$link" ] || [ -L "$link" ] && exit 0
  mkdir -p "$folder" && touch "$folder/tessik-drive-marker" && ln -s "$folder" "$link" || exit 0
  "$wine_run" reg add 'HKLM\Software\Wine\Drives' /v "$letter:" /d floppy /f >/dev/null 2>&1
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1
  WINEPREFIX="$prefix" wineserver -w >/dev/null 2>&1
  # As the session does: a lasting server, and the services started detached,
  # so that they cannot hold a later test's output open.
  WINEPREFIX="$prefix" wineserver -p >/dev/null 2>&1
  "$wine_run" cmd /c exit </dev/null >/dev/null 2>&1
  ;;
unmap)
  [ "$(readlink "$link")" = "$folder" ] || exit 0
  rm "$link"
  "$wine_run" reg delete 'HKLM\Software\Wine\Drives' /v "$letter:" /f >/dev/null 2>&1
  ;;
esac
exit 0
