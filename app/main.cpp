// vantrel: the intro. Takes no arguments, reads no file and writes nothing.
#include "app/app.h"
#include "platform/window/window.h"

int main() {
    StartupMode mode{.headless = false, .blackPause = true, .offlineAudio = false,
                     .readTimer = windowTimeMs};
    int code = startUp(mode);
    if (code != 0) return code;
    const KeySource keyboard{windowPollEvents, windowKeyDown};
    for (;;)
        if (runFrame(windowTimeMs(), keyboard)) windowExitProcess(0);
}
