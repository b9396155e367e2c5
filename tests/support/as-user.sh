#!/bin/sh
# Runs a test as an ordinary user, since file modes do not bind root.
if [ "$(id -u)" -eq 0 ]; then
  exec setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/nonexistent "$@"
fi
exec "$@"
