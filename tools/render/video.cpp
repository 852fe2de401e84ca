#include "tools/render/video.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/files/output.h"

namespace {

struct Container {
    const char* extension;
    const char* format;       // libavformat's muxer
    const char* soundEncoder; // libavcodec's encoder
    const char* soundName;
};
const Container containers[] = {{".mp4", "mp4", "aac", "AAC"},
                                {".mkv", "matroska", "flac", "FLAC"}};
// A part of a video made in pieces: the pictures alone, raw, in a container that keeps them as
// they are.
const Container partContainer = {".nut", "nut", nullptr, nullptr};
constexpr const char* pictureEncoder = "libx264";
// x264's output depends on its thread count, so the count is fixed: the same file on every
// machine. Eight encode faster than x264's own choice on a machine of many cores (one and a half
// threads a core), all the more while the frames' drawing keeps the cores busy.
constexpr int videoEncoderThreads = 8;
// Pictures a part's reading thread decodes ahead of the caller, at most.
constexpr size_t partPicturesAhead = 16;

// Queued items, a picture and its sound: three frames' worth.
constexpr size_t queueCapacity = 6;
constexpr int64_t soundBitRate = 192000; // for the lossy sound encoder

struct FreeFrame {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FreeFrame>;

struct Item {
    std::vector<uint8_t> picture; // empty for sound and for a converted picture
    std::vector<int16_t> sound;
    Frame converted; // a picture as the encoder takes it, from a part
};

std::string describe(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

std::string lowerCase(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const Container* containerOf(const std::string& path) {
    std::string extension = lowerCase(std::filesystem::path(path).extension().string());
    for (const Container& c : containers)
        if (extension == c.extension) return &c;
    return nullptr;
}

int even(double value) {
    return std::max(2, int(value) & ~1);
}

} // namespace

struct VideoFile {
    VideoSettings settings;
    OutputFile* output = nullptr; // the temporary file beside the target, renamed to it at the end
    std::string failure; // the encoder's first error; read by the caller after the thread ends
    AVFormatContext* format = nullptr;
    AVCodecContext* pictureCodec = nullptr;
    AVCodecContext* soundCodec = nullptr;
    AVStream* pictureStream = nullptr;
    AVStream* soundStream = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* converter = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* soundFrame = nullptr;
    AVPacket* packet = nullptr;
    int soundFrameSize = 0;      // samples an encoder frame
    bool smallLastSound = false; // the sound encoder takes a shorter last frame
    int64_t picturesEncoded = 0, samplesEncoded = 0;
    std::vector<int16_t> pendingSound; // stereo samples short of a whole encoder frame
    int boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0; // the scaled source in the picture

    // Between the caller and the encoding thread.
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Item> queue;
    bool ending = false;   // no more items will come
    bool stopping = false; // drop what is queued and stop
    bool failed = false;
    std::thread encoder;
};

namespace {

std::string writeError(const VideoFile& v, const std::string& reason) {
    return "cannot write " + v.settings.path + ": " + reason;
}

// Writes the packets the encoder has ready.
bool drain(VideoFile& v, AVCodecContext* codec, AVStream* stream) {
    for (;;) {
        int r = avcodec_receive_packet(codec, v.packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) {
            v.failure = writeError(v, std::string("the ") + codec->codec->name +
                                          " encoder failed: " + describe(r));
            return false;
        }
        av_packet_rescale_ts(v.packet, codec->time_base, stream->time_base);
        v.packet->stream_index = stream->index;
        r = av_interleaved_write_frame(v.format, v.packet);
        if (r < 0) {
            v.failure = writeError(v, describe(r));
            return false;
        }
    }
}

// Hands a frame (null: the end) to the encoder and writes what it gives back.
bool encode(VideoFile& v, AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    int r = avcodec_send_frame(codec, frame);
    if (r < 0) {
        v.failure = writeError(v, std::string("the ") + codec->codec->name +
                                      " encoder failed: " + describe(r));
        return false;
    }
    return drain(v, codec, stream);
}

bool encodePicture(VideoFile& v, const std::vector<uint8_t>& rgba, const AVFrame* converted) {
    int r = av_frame_make_writable(v.picture);
    if (r >= 0 && converted) {
        r = converted->format == v.picture->format && converted->width == v.picture->width &&
                    converted->height == v.picture->height
                ? av_frame_copy(v.picture, converted)
                : AVERROR(EINVAL);
        if (r < 0) {
            v.failure = writeError(v, "a part's pictures are not the video's size");
            return false;
        }
        v.picture->pts = v.picturesEncoded++;
        return encode(v, v.pictureCodec, v.pictureStream, v.picture);
    }
    if (r < 0) {
        v.failure = writeError(v, describe(r));
        return false;
    }
    const uint8_t* source[1] = {rgba.data()};
    const int sourceStride[1] = {4 * v.settings.sourceWidth};
    uint8_t* box[3] = {v.picture->data[0] + v.boxY * v.picture->linesize[0] + v.boxX,
                       v.picture->data[1] + v.boxY / 2 * v.picture->linesize[1] + v.boxX / 2,
                       v.picture->data[2] + v.boxY / 2 * v.picture->linesize[2] + v.boxX / 2};
    sws_scale(v.scaler, source, sourceStride, 0, v.settings.sourceHeight, box, v.picture->linesize);
    v.picture->pts = v.picturesEncoded++;
    return encode(v, v.pictureCodec, v.pictureStream, v.picture);
}

bool encodeSoundFrame(VideoFile& v, const int16_t* samples, int count) {
    int r = av_frame_make_writable(v.soundFrame);
    if (r < 0) {
        v.failure = writeError(v, describe(r));
        return false;
    }
    v.soundFrame->nb_samples = count;
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
    r = swr_convert(v.converter, v.soundFrame->data, count, in, count);
    if (r != count) {
        v.failure = writeError(v, "the sound conversion failed: " + describe(r));
        return false;
    }
    v.soundFrame->pts = v.samplesEncoded;
    v.samplesEncoded += count;
    return encode(v, v.soundCodec, v.soundStream, v.soundFrame);
}

// Encodes the whole encoder frames of the sound pending after adding `samples`.
bool encodeSound(VideoFile& v, const std::vector<int16_t>& samples) {
    v.pendingSound.insert(v.pendingSound.end(), samples.begin(), samples.end());
    const size_t frameValues = size_t(v.soundFrameSize) * 2;
    size_t used = 0;
    bool ok = true;
    while (ok && v.pendingSound.size() - used >= frameValues) {
        ok = encodeSoundFrame(v, v.pendingSound.data() + used, v.soundFrameSize);
        used += frameValues;
    }
    v.pendingSound.erase(v.pendingSound.begin(), v.pendingSound.begin() + long(used));
    return ok;
}

// The rest of the sound, then the ends of both streams and of the file.
bool complete(VideoFile& v) {
    if (!v.pendingSound.empty()) {
        // An encoder that needs whole frames gets the last one filled up with silence.
        if (!v.smallLastSound) v.pendingSound.resize(size_t(v.soundFrameSize) * 2, 0);
        if (!encodeSoundFrame(v, v.pendingSound.data(), int(v.pendingSound.size() / 2)))
            return false;
        v.pendingSound.clear();
    }
    if (!encode(v, v.pictureCodec, v.pictureStream, nullptr) ||
        (v.soundCodec && !encode(v, v.soundCodec, v.soundStream, nullptr)))
        return false;
    int r = av_write_trailer(v.format);
    if (r < 0) {
        v.failure = writeError(v, describe(r));
        return false;
    }
    return true;
}

void encodeQueued(VideoFile& v) {
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> hold(v.lock);
            v.changed.wait(hold, [&] { return !v.queue.empty() || v.ending || v.stopping; });
            if (v.stopping || v.queue.empty()) return;
            item = std::move(v.queue.front());
            v.queue.pop_front();
        }
        v.changed.notify_all();
        bool ok = item.picture.empty() && !item.converted
                      ? encodeSound(v, item.sound)
                      : encodePicture(v, item.picture, item.converted.get());
        if (!ok) {
            std::lock_guard<std::mutex> hold(v.lock);
            v.failed = true;
            v.queue.clear();
            v.changed.notify_all();
            return;
        }
    }
}

bool enqueue(VideoFile& v, Item&& item) {
    std::unique_lock<std::mutex> hold(v.lock);
    v.changed.wait(hold, [&] { return v.queue.size() < queueCapacity || v.failed; });
    if (v.failed) return false;
    v.queue.push_back(std::move(item));
    v.changed.notify_all();
    return true;
}

void stopEncoder(VideoFile& v, bool drop) {
    if (!v.encoder.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(v.lock);
        (drop ? v.stopping : v.ending) = true;
    }
    v.changed.notify_all();
    v.encoder.join();
}

// Frees everything; the file is closed, and removed unless it was renamed.
void release(VideoFile* v) {
    stopEncoder(*v, true);
    sws_freeContext(v->scaler);
    swr_free(&v->converter);
    av_frame_free(&v->picture);
    av_frame_free(&v->soundFrame);
    av_packet_free(&v->packet);
    avcodec_free_context(&v->pictureCodec);
    avcodec_free_context(&v->soundCodec);
    if (v->format) {
        avio_closep(&v->format->pb);
        avformat_free_context(v->format);
    }
    if (v->output) outputAbort(v->output);
    delete v;
}

// A new stream of the file and a context for its encoder; null when out of memory.
AVCodecContext* addStream(VideoFile& v, const AVCodec* codec, AVStream*& stream,
                          std::string& error) {
    AVCodecContext* c = avcodec_alloc_context3(codec);
    stream = avformat_new_stream(v.format, nullptr);
    if (!c || !stream) {
        avcodec_free_context(&c);
        error = writeError(v, "out of memory");
    }
    return c;
}

bool openPicture(VideoFile& v, const AVCodec* codec, std::string& error) {
    const VideoSettings& s = v.settings;
    AVCodecContext* c = v.pictureCodec = addStream(v, codec, v.pictureStream, error);
    if (!c) return false;
    c->width = s.width;
    c->height = s.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->framerate = av_d2q(s.fps, 1000000);
    c->time_base = av_inv_q(c->framerate);
    c->sample_aspect_ratio = {1, 1};
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    if (!s.part) {
        // Of x264's presets, the one whose cost stays well below the rendering's at crf 18.
        av_opt_set(c->priv_data, "preset", "veryfast", 0);
        av_opt_set_int(c->priv_data, "crf", s.crf, 0);
        c->thread_count = videoEncoderThreads;
    }
    if (v.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(c, codec, nullptr);
    if (r < 0) {
        error = writeError(v, std::string("cannot start the H.264 encoder (") + pictureEncoder +
                                  "): " + describe(r));
        return false;
    }
    avcodec_parameters_from_context(v.pictureStream->codecpar, c);
    v.pictureStream->time_base = c->time_base;
    v.pictureStream->avg_frame_rate = c->framerate;
    v.pictureStream->sample_aspect_ratio = c->sample_aspect_ratio;

    // The source scaled to fit, centred, on black.
    double scale = std::min(double(s.width) / s.sourceWidth, double(s.height) / s.sourceHeight);
    v.boxWidth = std::min(s.width, even(std::lround(s.sourceWidth * scale)));
    v.boxHeight = std::min(s.height, even(std::lround(s.sourceHeight * scale)));
    v.boxX = (s.width - v.boxWidth) / 2 & ~1;
    v.boxY = (s.height - v.boxHeight) / 2 & ~1;
    v.scaler = sws_getContext(s.sourceWidth, s.sourceHeight, AV_PIX_FMT_RGBA, v.boxWidth,
                              v.boxHeight, AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND,
                              nullptr, nullptr, nullptr);
    v.picture = av_frame_alloc();
    v.packet = av_packet_alloc();
    if (!v.scaler || !v.picture || !v.packet) {
        error = writeError(v, "cannot set up the picture conversion");
        return false;
    }
    sws_setColorspaceDetails(v.scaler, sws_getCoefficients(SWS_CS_ITU709), 1,
                             sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    v.picture->format = c->pix_fmt;
    v.picture->width = c->width;
    v.picture->height = c->height;
    if (av_frame_get_buffer(v.picture, 0) < 0) {
        error = writeError(v, "out of memory");
        return false;
    }
    // Black in limited range; the bars keep it, the box is overwritten every frame.
    std::memset(v.picture->data[0], 16, size_t(v.picture->linesize[0]) * size_t(c->height));
    for (int plane = 1; plane < 3; ++plane)
        std::memset(v.picture->data[plane], 128,
                    size_t(v.picture->linesize[plane]) * size_t(c->height / 2));
    return true;
}

bool openSound(VideoFile& v, const AVCodec* codec, std::string& error) {
    const VideoSettings& s = v.settings;
    AVCodecContext* c = v.soundCodec = addStream(v, codec, v.soundStream, error);
    if (!c) return false;
    // 16-bit samples where the encoder takes them (FLAC), else its own format (AAC: float planar).
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_S16) c->sample_fmt = AV_SAMPLE_FMT_S16;
    c->sample_rate = s.sampleRate;
    c->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    c->time_base = {1, s.sampleRate};
    if (c->sample_fmt != AV_SAMPLE_FMT_S16) c->bit_rate = soundBitRate;
    if (v.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(c, codec, nullptr);
    if (r < 0) {
        error = writeError(v, std::string("cannot start the sound encoder (") + codec->name +
                                  "): " + describe(r));
        return false;
    }
    avcodec_parameters_from_context(v.soundStream->codecpar, c);
    v.soundStream->time_base = c->time_base;
    bool variable = codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
    v.soundFrameSize = c->frame_size > 0 && !variable ? c->frame_size : 4096;
    v.smallLastSound = variable || (codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);

    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&v.converter, &stereo, c->sample_fmt, s.sampleRate, &stereo,
                            AV_SAMPLE_FMT_S16, s.sampleRate, 0, nullptr) < 0 ||
        swr_init(v.converter) < 0) {
        error = writeError(v, "cannot set up the sound conversion");
        return false;
    }
    v.soundFrame = av_frame_alloc();
    if (!v.soundFrame) {
        error = writeError(v, "out of memory");
        return false;
    }
    v.soundFrame->format = c->sample_fmt;
    v.soundFrame->ch_layout = stereo;
    v.soundFrame->sample_rate = s.sampleRate;
    v.soundFrame->nb_samples = v.soundFrameSize;
    if (av_frame_get_buffer(v.soundFrame, 0) < 0) {
        error = writeError(v, "out of memory");
        return false;
    }
    return true;
}

} // namespace

std::string videoTypeFault(const std::string& path) {
    if (containerOf(path)) return {};
    return "unknown video type \"" + std::filesystem::path(path).extension().string() +
           "\" (use .mp4 or .mkv)";
}

VideoFile* videoOpen(const VideoSettings& settings, std::string& error) {
    const std::string& path = settings.path;
    const Container* container = settings.part ? &partContainer : containerOf(path);
    if (!container) {
        error = "cannot write " + path + ": " + videoTypeFault(path);
        return nullptr;
    }
    VideoSettings s = settings;
    if (s.width == 0 || s.height == 0) {
        s.width = s.sourceWidth;
        s.height = s.sourceHeight;
    }
    if (s.width < 2 || s.height < 2 || s.width % 2 || s.height % 2) {
        error = "cannot write " + path + ": the picture's width and height must be even";
        return nullptr;
    }
    // A part's pictures are kept as they are: cheaper to write and to read than to encode
    // losslessly and decode.
    const AVCodec* pictureCodec = settings.part ? avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO)
                                                : avcodec_find_encoder_by_name(pictureEncoder);
    if (!pictureCodec) {
        error =
            "cannot write " + path + ": this FFmpeg has no H.264 encoder (" + pictureEncoder + ")";
        return nullptr;
    }
    const AVCodec* soundCodec =
        container->soundEncoder ? avcodec_find_encoder_by_name(container->soundEncoder) : nullptr;
    if (container->soundEncoder && !soundCodec) {
        error = "cannot write " + path + ": this FFmpeg has no " + container->soundName +
                " encoder (" + container->soundEncoder + ")";
        return nullptr;
    }
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        error = "cannot write " + path + ": it is a directory";
        return nullptr;
    }

    av_log_set_level(AV_LOG_QUIET); // failures come back as values and are reported by the tool
    VideoFile* v = new VideoFile;
    v->settings = s;
    v->output = outputOpen(path, error);
    if (!v->output) {
        release(v);
        return nullptr;
    }
    const std::string& temporary = outputTemporaryName(v->output);
    int r =
        avformat_alloc_output_context2(&v->format, nullptr, container->format, temporary.c_str());
    if (r < 0) {
        error = writeError(*v, describe(r));
        release(v);
        return nullptr;
    }
    if (!openPicture(*v, pictureCodec, error) ||
        (soundCodec && !openSound(*v, soundCodec, error))) {
        release(v);
        return nullptr;
    }
    r = avio_open(&v->format->pb, temporary.c_str(), AVIO_FLAG_WRITE);
    AVDictionary* options = nullptr;
    // The index at the front, so that players can start before the whole file has arrived.
    if (container->format == std::string("mp4")) av_dict_set(&options, "movflags", "+faststart", 0);
    if (r >= 0) r = avformat_write_header(v->format, &options);
    av_dict_free(&options);
    if (r < 0) {
        error = writeError(*v, describe(r));
        release(v);
        return nullptr;
    }
    v->encoder = std::thread(encodeQueued, std::ref(*v));
    return v;
}

bool videoAddFrame(VideoFile* video, std::vector<uint8_t>&& rgba) {
    return enqueue(*video, Item{std::move(rgba), {}, nullptr});
}

bool videoAddSound(VideoFile* video, std::vector<int16_t>&& samples) {
    if (samples.empty() || !video->soundCodec) return true;
    return enqueue(*video, Item{{}, std::move(samples), nullptr});
}

bool videoFinish(VideoFile* video, std::string& error) {
    VideoFile& v = *video;
    stopEncoder(v, false);
    bool ok = !v.failed && complete(v);
    if (ok) {
        int r = avio_closep(&v.format->pb);
        if (r < 0) {
            v.failure = writeError(v, describe(r));
            ok = false;
        }
    }
    if (ok) {
        ok = outputFinish(v.output, v.failure);
        v.output = nullptr;
    }
    if (!ok) error = v.failure;
    release(video);
    return ok;
}

void videoAbort(VideoFile* video) {
    release(video);
}

struct VideoPartReader {
    std::string path;
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;
    int width = 0, height = 0;
    Frame frame; // the picture taken last

    // Between the caller and the reading thread.
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Frame> pictures; // decoded, not yet taken
    int status = 1;             // 1 reading, 0 read to the end, -1 failed
    std::string failure;        // why it failed
    bool stopping = false;
    std::thread reader;
};

namespace {

// Hands on a decoded picture; false once the caller has stopped the reading.
bool keepPicture(VideoPartReader& part, Frame&& picture) {
    std::unique_lock<std::mutex> hold(part.lock);
    part.changed.wait(hold,
                      [&] { return part.pictures.size() < partPicturesAhead || part.stopping; });
    if (part.stopping) return false;
    part.pictures.push_back(std::move(picture));
    part.changed.notify_all();
    return true;
}

// The reading thread: decodes the whole part, handing on each picture as it comes.
void readPart(VideoPartReader& part) {
    bool drained = false; // the file is read to its end and the decoder told so
    int r = 0;
    for (;;) {
        Frame picture(av_frame_alloc());
        if (!picture) {
            r = AVERROR(ENOMEM);
            break;
        }
        r = avcodec_receive_frame(part.decoder, picture.get());
        if (r >= 0) {
            if (!keepPicture(part, std::move(picture))) return;
            continue;
        }
        if (r == AVERROR_EOF || (r == AVERROR(EAGAIN) && drained)) {
            r = 0;
            break;
        }
        if (r == AVERROR(EAGAIN)) {
            r = av_read_frame(part.format, part.packet);
            if (r == AVERROR_EOF) {
                drained = true;
                r = avcodec_send_packet(part.decoder, nullptr);
            } else if (r >= 0) {
                r = avcodec_send_packet(part.decoder, part.packet);
                av_packet_unref(part.packet);
            }
        }
        if (r < 0) break;
    }
    std::lock_guard<std::mutex> hold(part.lock);
    part.status = r < 0 ? -1 : 0;
    if (r < 0) part.failure = "cannot read the part " + part.path + ": " + describe(r);
    part.changed.notify_all();
}

} // namespace

VideoPartReader* videoPartOpen(const std::string& path, std::string& error) {
    av_log_set_level(AV_LOG_QUIET);
    VideoPartReader* part = new VideoPartReader;
    part->path = path;
    // The part's header says all there is to know of its one stream: no probing of its pictures.
    int r = avformat_open_input(&part->format, path.c_str(), nullptr, nullptr);
    const AVCodec* codec = nullptr;
    if (r >= 0 && (part->format->nb_streams != 1 ||
                   !(codec = avcodec_find_decoder(part->format->streams[0]->codecpar->codec_id))))
        r = AVERROR_DECODER_NOT_FOUND;
    if (r >= 0 && !(part->decoder = avcodec_alloc_context3(codec))) r = AVERROR(ENOMEM);
    if (r >= 0)
        r = avcodec_parameters_to_context(part->decoder, part->format->streams[0]->codecpar);
    if (r >= 0) r = avcodec_open2(part->decoder, codec, nullptr);
    if (r >= 0 && !(part->packet = av_packet_alloc())) r = AVERROR(ENOMEM);
    if (r < 0) {
        error = "cannot read the part " + path + ": " + describe(r);
        videoPartClose(part);
        return nullptr;
    }
    part->width = part->decoder->width;
    part->height = part->decoder->height;
    part->reader = std::thread(readPart, std::ref(*part));
    return part;
}

void videoPartSize(const VideoPartReader* part, int& width, int& height) {
    width = part->width;
    height = part->height;
}

int videoPartNext(VideoPartReader* part, std::string& error) {
    std::unique_lock<std::mutex> hold(part->lock);
    part->changed.wait(hold, [&] { return !part->pictures.empty() || part->status != 1; });
    if (part->pictures.empty()) {
        if (part->status < 0) error = part->failure;
        return part->status;
    }
    part->frame = std::move(part->pictures.front());
    part->pictures.pop_front();
    part->changed.notify_all();
    return 1;
}

bool videoAddPartPicture(VideoFile* video, VideoPartReader* part) {
    return part->frame && enqueue(*video, Item{{}, {}, std::move(part->frame)});
}

void videoPartClose(VideoPartReader* part) {
    if (part->reader.joinable()) {
        {
            std::lock_guard<std::mutex> hold(part->lock);
            part->stopping = true;
        }
        part->changed.notify_all();
        part->reader.join();
    }
    av_packet_free(&part->packet);
    avcodec_free_context(&part->decoder);
    avformat_close_input(&part->format);
    delete part;
}
