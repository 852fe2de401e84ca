/*
 * Draws all eight pictures, listed in the field order of Images because the braces fill it by
 * position.
 */
#include "tools/gen-images/images.h"

Images buildImages() {
    return {scrollerFont(), displayFont(),   logo(),     previousIcon(),
            menuIcon(),     playPauseIcon(), nextIcon(), appIcon()};
}
