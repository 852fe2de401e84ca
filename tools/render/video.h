// Video files of rendered frames and their sound, through FFmpeg's libraries: H.264 (yuv420p,
// BT.709, limited range) with AAC sound in .mp4, with FLAC sound in .mkv.
//
// The file is written as platform/files/output.h writes outputs: under a temporary name beside the
// target, renamed to it only by videoFinish, so the target name never holds a half-written file.
// Frames and sound are handed to an encoding thread of the file's own through a small bounded
// queue: adding blocks only while the encoder is that far behind. All functions are called from one
// thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VideoSettings {
    std::string path;                      // ends in .mp4 or .mkv (any letter case)
    int sourceWidth = 0, sourceHeight = 0; // of the frames handed in
    int width = 0, height = 0; // of the picture; 0 = the source's; the source is scaled into it
                               // with its aspect kept, black bars where it does not fit; even
    double fps = 60;           // frames per second
    int crf = 18;              // H.264 constant rate factor, 0..51
    int sampleRate = 44100;    // of the sound handed in, stereo 16-bit
    bool part = false; // a part of a video made in pieces: the pictures alone and raw, in NUT
                       // whatever the path's extension, for videoAddPartPicture
};

struct VideoFile;

// Empty when `path` names a type of video this writer makes, else why not (one phrase).
std::string videoTypeFault(const std::string& path);

// Opens the temporary file and both encoders. Null with a one-line message in `error` when the
// type is unknown, an encoder is missing (named), or the file cannot be created.
VideoFile* videoOpen(const VideoSettings& settings, std::string& error);

// Queues the next frame: sourceWidth x sourceHeight RGBA pixels, row 0 at the top. False once
// the encoder has failed (videoFinish then gives the reason).
bool videoAddFrame(VideoFile* video, std::vector<uint8_t>&& rgba);

// Queues the sound that follows the sound added so far: interleaved stereo samples, left first.
// The sound's position in the file is its count of samples, independent of the frames.
bool videoAddSound(VideoFile* video, std::vector<int16_t>&& samples);

// Encodes what is queued, completes the file and renames it to the target. On failure the
// temporary file is removed and `error` holds one line. Frees the video either way.
bool videoFinish(VideoFile* video, std::string& error);

// Stops the encoder and removes the temporary file; the target is left as it was. Frees the
// video.
void videoAbort(VideoFile* video);

// A part's pictures read back in order, as the part's encoder was handed them. Each part is
// decoded on a thread of its own from its opening on, a few pictures ahead of the caller, so
// that parts opened together decode at once.
struct VideoPartReader;

// Null with one line in `error` when the file cannot be read as a part.
VideoPartReader* videoPartOpen(const std::string& path, std::string& error);

// The part's picture size.
void videoPartSize(const VideoPartReader* part, int& width, int& height);

// Takes the part's next picture, waiting for its decoding: 1 when there is one, 0 at the part's
// end, -1 on a failure, with one line in `error`.
int videoPartNext(VideoPartReader* part, std::string& error);

// Hands the picture read last to the video as its next frame, as it was before the part's
// encoding: a video made from its parts gets the frames it would have been made of from the
// pictures themselves. False once the video has failed (videoFinish says why).
bool videoAddPartPicture(VideoFile* video, VideoPartReader* part);

void videoPartClose(VideoPartReader* part);
