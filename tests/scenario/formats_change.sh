#!/usr/bin/env bash
# The whole program changes the wallpaper from a PNG (its transparent half
# drawn over black) and from a JPEG whose Exif block says it is turned (shown
# upright), and the wallpaper file shows both as they are meant to be seen.
source "$(dirname "$0")/lib.sh"

start_x
make_folders
# b.png: the left half opaque, the right half transparent, 16 bits a channel.
convert -size 40x30 "xc:rgb(200,30,40)" -alpha set \( -size 20x30 xc:none \) -geometry +20+0 -compose Copy -composite -depth 16 \
  "PNG64:$pictures/b.png"
# a.jpg: stored with the left half green and the right half blue, turned by
# 90° clockwise as its Exif orientation 6 says: upright, green above blue.
convert -size 40x30 "xc:rgb(30,190,40)" \( -size 20x30 "xc:rgb(30,40,200)" \) -geometry +20+0 -composite \
  -quality 95 "$work/a.jpg"
python3 - "$work/a.jpg" "$pictures/a.jpg" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
tiff = b"MM\0*" + struct.pack(">I", 8) + struct.pack(">H", 1) + struct.pack(">HHIHH", 0x0112, 3, 1, 6, 0) + b"\0\0\0\0"
exif = b"Exif\0\0" + tiff
open(sys.argv[2], "wb").write(data[:2] + b"\xff\xe1" + struct.pack(">H", len(exif) + 2) + exif + data[2:])
PY
write_settings Wechselzeit=6 BildZufall=0
start_program

# The colour at a point of the wallpaper file, as "r g b", the point given
# in per cent of its width and height.
file_colour() {
  local width height
  read -r width height < <(identify -format '%w %h\n' "$pictures/kelvanor.bmp")
  convert "$pictures/kelvanor.bmp" -crop "1x1+$((width * $1 / 100))+$((height * $2 / 100))" txt:- |
    sed -n '2s/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}
# expect_file_colour X% Y% R G B, within what JPEG moves a channel.
expect_file_colour() {
  local r g b
  read -r r g b < <(file_colour "$1" "$2")
  near() { [ $(($1 > $2 ? $1 - $2 : $2 - $1)) -le 8 ]; }
  near "$r" "$3" && near "$g" "$4" && near "$b" "$5" || fail "at $1%,$2% the wallpaper has $r $g $b, not $3 $4 $5"
}

# In order from the start: the second picture first.
wait_until 20 has_setting Position 1 || fail "no change stored"
expect_file_colour 25 50 200 30 40
expect_file_colour 75 50 0 0 0
expect_colour 200 30 40

run_program --next
wait_until 20 has_setting Position 0 || fail "the second change was not stored"
expect_file_colour 50 25 30 190 40
expect_file_colour 50 75 30 40 200
# Stored sideways, the left would be green and the right blue.
expect_file_colour 75 25 30 190 40

kill -TERM "$program_pid"
expect_end 0
echo "1 passed, 0 failed"
