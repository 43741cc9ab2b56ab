/*
 * Reads an exported media file back through libavformat and libavcodec. probe opens only the
 * container and reports its streams, duration and chapters without decoding anything. TInput
 * bundles the format context, decoder, packet and frame for the best stream of one media type, and
 * its decode method pulls packets, feeds them to the decoder and flushes it at the end. pictureAt
 * and soundTrack each build a TInput and hand decode a callback: one keeps the latest frame up to
 * a time, the other appends every frame's samples.
 */
#include "export/MediaProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace export_testing {

namespace {

// Owns the libav objects for one stream; any failure in the constructor leaves decoder null, so
// callers must check it before calling decode or seconds.
struct TInput {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int stream = -1;

    TInput(const QString& path, AVMediaType type) {
        if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0)
            return;
        const AVCodec* codec = nullptr;
        // Picks the stream index and fills codec with a matching decoder; a negative index or no
        // decoder ends setup with decoder still null.
        stream = av_find_best_stream(format, type, -1, -1, &codec, 0);
        if (stream < 0 || !codec)
            return;
        decoder = avcodec_alloc_context3(codec);
        // The stream's parameters (dimensions, pixel or sample format) must be copied into the
        // context before avcodec_open2 or the decoder cannot interpret the packets.
        avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar);
        if (avcodec_open2(decoder, codec, nullptr) < 0)
            avcodec_free_context(&decoder);
    }
    ~TInput() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
    // Converts a timestamp from the stream's time base, e.g. pts 38400 at 1/12800 gives 3.0 s.
    double seconds(std::int64_t pts) const { return double(pts) * av_q2d(format->streams[stream]->time_base); }

    /// Calls take(frame) for every decoded frame until it returns false or the stream ends.
    template <typename F>
    void decode(F take) {
        // Lets the callback stop decoding early; both the reading loop and the flushing loop check
        // it.
        bool more = true;
        while (more && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) >= 0)
                while (more && avcodec_receive_frame(decoder, frame) >= 0)
                    more = take(frame);
            // Packets of other streams are skipped but still unreferenced, so each av_read_frame
            // starts from an empty packet.
            av_packet_unref(packet);
        }
        // A null packet puts the decoder into draining mode so it hands out the frames it still
        // buffers, such as those held back by reordering.
        avcodec_send_packet(decoder, nullptr);
        while (more && avcodec_receive_frame(decoder, frame) >= 0)
            more = take(frame);
    }
};

} // namespace

std::optional<TMediaFacts> probe(const QString& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    TMediaFacts facts;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        // The duration is in AV_TIME_BASE units, e.g. 4000000 gives 4.0 s; when stream info fails
        // the facts stay zero but are still returned, since only a failed open gives nullopt.
        facts.seconds = double(format->duration) / AV_TIME_BASE;
        // With several streams of one type, the last one found sets the facts.
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVStream* s = format->streams[i];
            const QString name = QString::fromUtf8(avcodec_get_name(s->codecpar->codec_id));
            if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                facts.video = name;
                facts.size = QSize(s->codecpar->width, s->codecpar->height);
                facts.framesPerSecond = av_q2d(s->avg_frame_rate);
            } else if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                facts.sound = name;
                facts.soundRate = s->codecpar->sample_rate;
            }
        }
        for (unsigned i = 0; i < format->nb_chapters; ++i) {
            const AVChapter* c = format->chapters[i];
            const AVDictionaryEntry* title = av_dict_get(c->metadata, "title", nullptr, 0);
            // An untitled chapter still adds an empty title, so chapters and chapterStarts stay
            // the same length and aligned.
            facts.chapters << (title ? QString::fromUtf8(title->value) : QString());
            // Each chapter has its own time base, e.g. start 3500 at 1/1000 gives 3.5 s.
            facts.chapterStarts.push_back(double(c->start) * av_q2d(c->time_base));
        }
    }
    avformat_close_input(&format);
    return facts;
}

QImage pictureAt(const QString& path, double seconds) {
    TInput in(path, AVMEDIA_TYPE_VIDEO);
    if (!in.decoder)
        return {};
    QImage picture;
    in.decode([&](AVFrame* frame) {
        // The 1e-6 slack keeps a frame stamped exactly at the requested time; returning false
        // stops decoding, so picture keeps the last frame at or before that time, and stays null
        // if the first frame is already later.
        if (in.seconds(frame->best_effort_timestamp) > seconds + 1e-6)
            return false;
        picture = QImage(frame->width, frame->height, QImage::Format_RGB32);
        SwsContext* convert = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                             frame->height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
        std::uint8_t* rows[1] = {picture.bits()};
        // The QImage's own row length is passed because its rows may be padded beyond width times
        // four bytes.
        const int strides[1] = {int(picture.bytesPerLine())};
        sws_scale(convert, frame->data, frame->linesize, 0, frame->height, rows, strides);
        sws_freeContext(convert);
        return true;
    });
    return picture;
}

std::vector<float> soundTrack(const QString& path) {
    TInput in(path, AVMEDIA_TYPE_AUDIO);
    std::vector<float> samples;
    if (!in.decoder)
        return samples;
    in.decode([&](AVFrame* frame) {
        // The exporter writes mono planar floats.
        const auto* data = reinterpret_cast<const float*>(frame->data[0]);
        // nb_samples floats are appended per frame, so 4 s at 48000 Hz yields 192000 samples.
        samples.insert(samples.end(), data, data + frame->nb_samples);
        return true;
    });
    return samples;
}

} // namespace export_testing
