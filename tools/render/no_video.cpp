// The video encoder where FFmpeg's libraries are not built: every video is refused up front.
#include "tools/render/video.h"

namespace {

const char* const noEncoder = "this build has no video encoder";

} // namespace

// Any text but an empty one is a fault to the caller, so parse() in render.cpp exits with 2 before
// a frame is drawn.
std::string videoTypeFault(const std::string&) {
    return noEncoder;
}

VideoFile* videoOpen(const VideoSettings&, std::string& error) {
    error = noEncoder;
    return nullptr;
}

bool videoAddFrame(VideoFile*, std::vector<uint8_t>&&) {
    return false;
}

bool videoAddSound(VideoFile*, std::vector<int16_t>&&) {
    return false;
}

bool videoFinish(VideoFile*, std::string& error) {
    error = noEncoder;
    return false;
}

// Nothing to release: videoOpen gives out no handle.
void videoAbort(VideoFile*) {}

VideoPartReader* videoPartOpen(const std::string&, std::string& error) {
    error = noEncoder;
    return nullptr;
}

void videoPartSize(const VideoPartReader*, int& width, int& height) {
    width = height = 0;
}

// Negative means failure; 0 would read as the end of the part, and addPartFrames would report
// nothing.
int videoPartNext(VideoPartReader*, std::string& error) {
    error = noEncoder;
    return -1;
}

bool videoAddPartPicture(VideoFile*, VideoPartReader*) {
    return false;
}

void videoPartClose(VideoPartReader*) {}
