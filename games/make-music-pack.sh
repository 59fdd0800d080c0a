#!/usr/bin/env bash
# Regenerates the five short tracks of the built-in music pack (the hub plays track-1.mp3 … track-5.mp3).
# Each is a few seconds of plucked pentatonic notes over a soft drone, mono MP3 at 64 kbit/s.
set -euo pipefail
cd "$(dirname "$0")/music-pack"

bases=(220 247 196 262 233)
steps=(3 2 4 1 3)
rates=(4 3 5 4 2)
for n in 1 2 3 4 5; do
  base=${bases[$((n - 1))]}
  step=${steps[$((n - 1))]}
  rate=${rates[$((n - 1))]}
  # ld(0): pentatonic degree, ld(1): its frequency; the pluck envelope restarts on every note.
  expr="st(0,mod(floor(t*${rate})*${step}+floor(t/2),5));st(1,${base}*pow(2,(ld(0)*2+gte(ld(0),3))/12));0.28*sin(2*PI*ld(1)*t)*pow(1-mod(t*${rate},1),2)+0.06*sin(2*PI*${base}/2*t)"
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "aevalsrc=exprs='${expr}':s=44100:d=6" \
    -af "afade=t=in:d=0.2,afade=t=out:st=5.2:d=0.8" -ac 1 -c:a libmp3lame -b:a 64k "track-${n}.mp3"
done
