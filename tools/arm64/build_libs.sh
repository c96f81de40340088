#!/usr/bin/env bash
# Builds the libraries the headless game links (SDL2, SDL2_image, SDL2_ttf
# with freetype) for arm64 from Debian's own source packages, with Debian's
# cross compiler, as static libraries with no window or sound system (the
# determinism check draws nothing on screen). Cached outside the source tree
# in a folder named after the packages' versions, the compiler's and these
# scripts, like the web libraries; the steps are tools/lib_build.sh's.
# Usage: tools/arm64/build_libs.sh        prints the install prefix last
# Cache: ${FLAK_CACHE:-${XDG_CACHE_HOME:-~/.cache}/flak}/arm64
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib_build.sh"

flak_libs_label=arm64
flak_libs_for="for arm64"
flak_libs_root="$(flak_cache_root)/arm64"
flak_libs_packages=(libsdl2 libsdl2-image libsdl2-ttf freetype)
flak_libs_compiler="g++-aarch64=$(aarch64-linux-gnu-g++ -dumpfullversion)"
flak_libs_recipe=("$0" "$here/toolchain.cmake")
flak_libs_cmake=(cmake)
flak_libs_options=(-DCMAKE_TOOLCHAIN_FILE="$here/toolchain.cmake")
flak_libs_start

# SDL with its dummy video driver and no sound or input systems: the
# headless backend uses its surfaces and software renderer only.
off=()
for o in X11 WAYLAND KMSDRM OPENGL OPENGLES VULKAN DIRECTFB RPI VIVANTE OFFSCREEN ALSA PULSEAUDIO PIPEWIRE JACK \
  SNDIO ESD NAS ARTS FUSIONSOUND OSS LIBSAMPLERATE HIDAPI JOYSTICK HAPTIC SENSOR LIBUDEV DBUS IBUS \
  VIRTUAL_JOYSTICK; do
  off+=("-DSDL_$o=OFF")
done
flak_libs_build_all -DSDL_STATIC_PIC=ON "${off[@]}"
flak_libs_finish
