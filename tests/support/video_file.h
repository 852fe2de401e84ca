// Video files read back in tests through libavformat and libavcodec: the streams' figures, the
// pictures asked for as RGB, and the whole sound as interleaved float stereo.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

struct DecodedVideo {
    std::string pictureCodec, soundCodec; // libavcodec's names
    int width = 0, height = 0;
    double frameRate = 0; // the picture stream's average, frames per second
    long frameCount = 0;  // pictures decoded
    double duration = 0;  // seconds, the container's
    int sampleRate = 0;
    double soundDuration = 0; // seconds, the sound stream's as the file states it (what players
                              // play: without the encoder's priming and padding)
    std::vector<float> sound; // interleaved stereo, decoded: priming dropped, padding kept
    std::map<long, std::vector<uint8_t>> pictures; // of the frames asked for: RGB rows, top down

    double soundSeconds() const { return double(sound.size() / 2) / sampleRate; }
    // Red, green and blue of picture `frame` at (x, y).
    const uint8_t* at(long frame, int x, int y) const {
        return &pictures.at(frame)[(size_t(y) * size_t(width) + size_t(x)) * 3];
    }
};

namespace videofile {

inline void keepPicture(DecodedVideo& video, const AVFrame* frame) {
    SwsContext* scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format),
                                        frame->width, frame->height, AV_PIX_FMT_RGB24,
                                        SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    ASSERT_NE(scaler, nullptr);
    int space = frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    sws_setColorspaceDetails(scaler, sws_getCoefficients(space),
                             frame->color_range == AVCOL_RANGE_JPEG, sws_getCoefficients(space), 1,
                             0, 1 << 16, 1 << 16);
    std::vector<uint8_t>& rgb = video.pictures[video.frameCount];
    rgb.resize(size_t(frame->width) * size_t(frame->height) * 3);
    uint8_t* out[1] = {rgb.data()};
    const int outStride[1] = {frame->width * 3};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, out, outStride);
    sws_freeContext(scaler);
}

inline void keepSound(DecodedVideo& video, const AVFrame* frame) {
    SwrContext* converter = nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO, in = frame->ch_layout;
    ASSERT_GE(swr_alloc_set_opts2(&converter, &stereo, AV_SAMPLE_FMT_FLT, frame->sample_rate, &in,
                                  AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr),
              0);
    ASSERT_GE(swr_init(converter), 0);
    size_t start = video.sound.size();
    video.sound.resize(start + size_t(frame->nb_samples) * 2);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(video.sound.data() + start)};
    int converted =
        swr_convert(converter, out, frame->nb_samples,
                    const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    EXPECT_EQ(converted, frame->nb_samples);
    swr_free(&converter);
}

inline AVCodecContext* openDecoder(AVFormatContext* format, int stream) {
    const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
    context->pkt_timebase = format->streams[stream]->time_base;
    EXPECT_GE(avcodec_open2(context, codec, nullptr), 0);
    return context;
}

// Sends a packet (null: the end) and takes every frame the decoder gives back.
inline void decode(DecodedVideo& video, AVCodecContext* context, const AVPacket* packet,
                   bool picture, const std::set<long>& keep, AVFrame* frame) {
    ASSERT_GE(avcodec_send_packet(context, packet), 0);
    while (avcodec_receive_frame(context, frame) >= 0) {
        if (picture) {
            if (keep.count(video.frameCount)) keepPicture(video, frame);
            ++video.frameCount;
        } else {
            keepSound(video, frame);
        }
        av_frame_unref(frame);
    }
}

} // namespace videofile

// Decodes the whole file; a file that does not open or lacks a stream fails the test.
inline DecodedVideo decodeVideoFile(const std::string& path, const std::set<long>& keep = {}) {
    using namespace videofile;
    DecodedVideo video;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        ADD_FAILURE() << "cannot open " << path;
        return video;
    }
    avformat_find_stream_info(format, nullptr);
    int pictureStream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int soundStream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (pictureStream < 0 || soundStream < 0) {
        ADD_FAILURE() << path << " lacks a picture or a sound stream";
        avformat_close_input(&format);
        return video;
    }
    AVStream* picture = format->streams[pictureStream];
    AVStream* sound = format->streams[soundStream];
    video.pictureCodec = avcodec_get_name(picture->codecpar->codec_id);
    video.soundCodec = avcodec_get_name(sound->codecpar->codec_id);
    video.width = picture->codecpar->width;
    video.height = picture->codecpar->height;
    video.frameRate = av_q2d(picture->avg_frame_rate);
    video.duration = double(format->duration) / AV_TIME_BASE;
    video.sampleRate = sound->codecpar->sample_rate;
    video.soundDuration = double(sound->duration) * av_q2d(sound->time_base);

    AVCodecContext* pictureDecoder = openDecoder(format, pictureStream);
    AVCodecContext* soundDecoder = openDecoder(format, soundStream);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == pictureStream)
            decode(video, pictureDecoder, packet, true, keep, frame);
        else if (packet->stream_index == soundStream)
            decode(video, soundDecoder, packet, false, keep, frame);
        av_packet_unref(packet);
    }
    decode(video, pictureDecoder, nullptr, true, keep, frame);
    decode(video, soundDecoder, nullptr, false, keep, frame);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&pictureDecoder);
    avcodec_free_context(&soundDecoder);
    avformat_close_input(&format);
    return video;
}

// The numbers of the first `frames` pictures, for decodeVideoFile to keep every one.
inline std::set<long> firstFrames(long frames) {
    std::set<long> numbers;
    for (long k = 0; k < frames; ++k)
        numbers.insert(k);
    return numbers;
}

// Expects both videos to hold `frames` pictures, kept, the same picture by picture.
inline void expectSamePictures(const DecodedVideo& a, const DecodedVideo& b, long frames) {
    ASSERT_EQ(a.frameCount, frames);
    ASSERT_EQ(b.frameCount, frames);
    for (long k = 0; k < frames; ++k)
        EXPECT_TRUE(b.pictures.at(k) == a.pictures.at(k)) << "frame " << k << " differs";
}
