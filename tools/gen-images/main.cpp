// gen-images OUTDIR: writes the two fonts, the logo, the four button icons and the
// desktop icon as PNG files.
#include <cstdio>
#include <string>

#include "platform/png/png.h"
#include "tools/gen-images/images.h"

// Exits with 2 for a wrong argument count, 1 when a file cannot be written and 0 on success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen-images OUTDIR\n");
        return 2;
    }
    // All pictures are drawn before the first one is written.
    Images images = buildImages();
    const struct {
        const char* name;
        // Refers into images above, which must outlive this table; no pixels are copied.
        const PngImage& image;
    } files[] = {{"scroller-font.png", images.scrollerFont},
                 {"display-font.png", images.displayFont},
                 {"logo.png", images.logo},
                 {"icon-previous.png", images.previousIcon},
                 {"icon-menu.png", images.menuIcon},
                 {"icon-playpause.png", images.playPauseIcon},
                 {"icon-next.png", images.nextIcon},
                 {"vantrel.png", images.appIcon}};
    for (const auto& f : files) {
        std::string error;
        // The first failure ends the run; files written before it stay.
        if (!pngWriteFile(std::string(argv[1]) + "/" + f.name, f.image, error)) {
            std::fprintf(stderr, "gen-images: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
