/*
 * Encodes an export into a video file with the FFmpeg libraries. create() makes a unique temporary
 * file in the target folder. open() then sets up the container, the H.264 and AAC encoders, their
 * streams, reusable frames and an RGB-to-YUV scaler, all held in TState and freed together by its
 * destructor. writePicture() and writeSound() feed frames whose timestamps are running counters,
 * and encode() writes every packet the encoder has ready. finish() flushes the encoders, adds the
 * chapters, writes the trailer and renames the temporary file to the name that was asked for.
 */
#include "export/MediaWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstring>

namespace exporting {

namespace {

constexpr int kSoundRate = 48000;
constexpr int kSoundBitRate = 96000;
// A key frame every this many seconds: players seek to within that.
constexpr int kKeyFrameSeconds = 10;

// FFmpeg's message for a negative error code, as fail() appends it.
QString avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace

struct TMediaWriter::TState {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec[2] = {nullptr, nullptr}; ///< picture, sound
    AVStream* stream[2] = {nullptr, nullptr};
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;

    // Frees in reverse order of creation. The free functions take null, so the same code tears
    // down an open() that stopped halfway. After finish(), pb is already null, so the file is not
    // closed twice.
    ~TState() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&sound);
        av_frame_free(&picture);
        avcodec_free_context(&codec[1]);
        avcodec_free_context(&codec[0]);
        if (format && format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

TMediaWriter::TMediaWriter(const QString& fileName, const TMediaOptions& options)
    : m_fileName(QFileInfo(fileName).absoluteFilePath()), m_options(options), m_state(std::make_unique<TState>()) {}

TMediaWriter::~TMediaWriter() {
    // The state is released first so the output file is closed before the temporary file is
    // removed.
    m_state.reset();
    if (!m_finished && !m_temporary.isEmpty())
        QFile::remove(m_temporary);
}

void TMediaWriter::quietLibraryLogs() {
    av_log_set_level(AV_LOG_ERROR);
}

std::unique_ptr<TMediaWriter> TMediaWriter::create(const QString& fileName, const TMediaOptions& options,
                                                   QString& error) {
    // The constructor makes the name absolute, so both the folder check and the temporary name
    // below use the absolute path.
    std::unique_ptr<TMediaWriter> writer(new TMediaWriter(fileName, options));
    const QFileInfo info(writer->m_fileName);
    if (!info.absoluteDir().exists()) {
        error = QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(info.absolutePath()));
        return nullptr;
    }
    // Hidden and unique in the target folder, so the final rename never crosses file systems.
    QTemporaryFile temporary(info.absoluteDir().filePath(u'.' + info.fileName() + QStringLiteral(".XXXXXX.part")));
    // Only the name is kept: FFmpeg reopens the file by path in open(), so it must outlive this
    // QTemporaryFile object.
    temporary.setAutoRemove(false);
    if (!temporary.open()) {
        error = QStringLiteral("Cannot write in the folder %1: %2")
                    .arg(QDir::toNativeSeparators(info.absolutePath()), temporary.errorString());
        return nullptr;
    }
    writer->m_temporary = temporary.fileName();
    temporary.close();
    if (!writer->open()) {
        error = writer->m_error;
        return nullptr;
    }
    return writer;
}

bool TMediaWriter::fail(const QString& what, int code) {
    // A code of zero marks a failure that has no FFmpeg code, so only the text is kept. It always
    // returns false, so callers can simply return fail(...).
    m_error = code ? what + QStringLiteral(": ") + avError(code) : what;
    return false;
}

bool TMediaWriter::open() {
    TState& s = *m_state;
    const QByteArray target = m_temporary.toUtf8();
    // The container is guessed from the final name, because the temporary name ends in .part. An
    // unknown extension falls back to MP4.
    const AVOutputFormat* container = av_guess_format(nullptr, m_fileName.toUtf8().constData(), nullptr);
    if (!container)
        container = av_guess_format("mp4", nullptr, nullptr);
    if (int r = avformat_alloc_output_context2(&s.format, container, nullptr, target.constData()); r < 0)
        return fail(QStringLiteral("Cannot make the video file"), r);

    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264)
        return fail(QStringLiteral("This system's FFmpeg libraries have no H.264 encoder (libx264): install a "
                                   "libavcodec built with libx264."),
                    0);
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac)
        return fail(QStringLiteral("This system's FFmpeg libraries have no AAC encoder."), 0);

    AVCodecContext* video = s.codec[0] = avcodec_alloc_context3(h264);
    video->width = m_options.size.width();
    video->height = m_options.size.height();
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    // Picture timestamps count frames; at 15 frames per second, pts 30 is two seconds in.
    video->time_base = {1, m_options.framesPerSecond};
    video->framerate = {m_options.framesPerSecond, 1};
    // At 15 frames per second this means a key frame every 150 frames.
    video->gop_size = m_options.framesPerSecond * kKeyFrameSeconds;
    // Zero lets the encoder choose its own number of threads.
    video->thread_count = 0;
    av_opt_set(video->priv_data, "preset", m_options.preset.toUtf8().constData(), 0);
    av_opt_set_int(video->priv_data, "crf", m_options.quality, 0);
    // A lesson's picture hardly moves: the fastest analysis loses little there, while the entropy coder and the
    // deblocking filter keep strokes and text clean for a small price.
    av_opt_set(video->priv_data, "x264-params", "cabac=1:deblock=1,0,0", 0);

    AVCodecContext* sound = s.codec[1] = avcodec_alloc_context3(aac);
    sound->sample_fmt = AV_SAMPLE_FMT_FLTP;
    sound->sample_rate = kSoundRate;
    sound->bit_rate = kSoundBitRate;
    // Sound timestamps count samples, matching m_samples in writeSound().
    sound->time_base = {1, kSoundRate};
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    av_channel_layout_copy(&sound->ch_layout, &mono);
    // The default coder searches long for the best quantisation; for voice the fast one sounds the same.
    av_opt_set(sound->priv_data, "aac_coder", "fast", 0);

    for (int i = 0; i < 2; ++i) {
        // Containers that keep codec headers in the file header need this flag set before
        // avcodec_open2 runs.
        if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
            s.codec[i]->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (int r = avcodec_open2(s.codec[i], nullptr, nullptr); r < 0)
            return fail(i == 0 ? QStringLiteral("Cannot start the H.264 encoder")
                               : QStringLiteral("Cannot start the AAC encoder"),
                        r);
        s.stream[i] = avformat_new_stream(s.format, nullptr);
        if (!s.stream[i])
            return fail(QStringLiteral("Cannot make the video file"), AVERROR(ENOMEM));
        // avformat_write_header may still change the stream's time base, which is why encode()
        // rescales every packet.
        s.stream[i]->time_base = s.codec[i]->time_base;
        avcodec_parameters_from_context(s.stream[i]->codecpar, s.codec[i]);
    }
    s.stream[0]->avg_frame_rate = video->framerate;

    if (int r = avio_open(&s.format->pb, target.constData(), AVIO_FLAG_WRITE); r < 0)
        return fail(QStringLiteral("Cannot write %1").arg(m_temporary), r);
    // The index goes to the front once the file is complete, so players and video sites can start it at once.
    AVDictionary* muxing = nullptr;
    av_dict_set(&muxing, "movflags", "+faststart", 0);
    // The muxer takes the options it recognises out of the dictionary; whatever remains is freed
    // next.
    const int header = avformat_write_header(s.format, &muxing);
    av_dict_free(&muxing);
    if (header < 0)
        return fail(QStringLiteral("Cannot write %1").arg(m_temporary), header);

    s.packet = av_packet_alloc();
    s.picture = av_frame_alloc();
    s.picture->format = video->pix_fmt;
    s.picture->width = video->width;
    s.picture->height = video->height;
    s.sound = av_frame_alloc();
    s.sound->format = sound->sample_fmt;
    s.sound->sample_rate = sound->sample_rate;
    // The frame holds exactly one encoder frame of samples, so writeSound() can only hand over
    // whole blocks.
    s.sound->nb_samples = sound->frame_size;
    av_channel_layout_copy(&s.sound->ch_layout, &mono);
    if (av_frame_get_buffer(s.picture, 0) < 0 || av_frame_get_buffer(s.sound, 0) < 0)
        return fail(QStringLiteral("Out of memory"), AVERROR(ENOMEM));
    // AV_PIX_FMT_RGB32 is the native-endian 0xAARRGGBB word that QImage::Format_RGB32 holds.
    s.scaler = sws_getContext(video->width, video->height, AV_PIX_FMT_RGB32, video->width, video->height,
                              AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s.scaler)
        return fail(QStringLiteral("Cannot convert pictures for the H.264 encoder"), 0);
    return true;
}

// Sends one frame, or null to flush, then drains the encoder. EAGAIN means it wants more input;
// EOF means a flush is complete.
bool TMediaWriter::encode(int index, const void* frame) {
    TState& s = *m_state;
    if (int r = avcodec_send_frame(s.codec[index], static_cast<const AVFrame*>(frame)); r < 0)
        return fail(QStringLiteral("The encoder failed"), r);
    for (;;) {
        const int r = avcodec_receive_packet(s.codec[index], s.packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return fail(QStringLiteral("The encoder failed"), r);
        // Packets carry the encoder's frame or sample counts, which are converted here into the
        // stream's time base.
        av_packet_rescale_ts(s.packet, s.codec[index]->time_base, s.stream[index]->time_base);
        s.packet->stream_index = index;
        if (int w = av_interleaved_write_frame(s.format, s.packet); w < 0)
            return fail(QStringLiteral("Cannot write %1").arg(m_temporary), w);
    }
}

bool TMediaWriter::writePicture(const QImage& picture, bool changed) {
    TState& s = *m_state;
    // The first picture is always converted, so the frame never reaches the encoder empty. An
    // unchanged picture re-sends the same YUV data under a new timestamp.
    if (changed || m_pictures == 0) {
        // A picture of another format or size is scaled without keeping its aspect ratio (the
        // default of QImage::scaled) and then converted.
        const QImage rgb = picture.format() == QImage::Format_RGB32 && picture.size() == m_options.size
                               ? picture
                               : picture.scaled(m_options.size).convertToFormat(QImage::Format_RGB32);
        // The encoder may still hold the previous picture: it gets a buffer of its own then.
        if (int r = av_frame_make_writable(s.picture); r < 0)
            return fail(QStringLiteral("Out of memory"), r);
        const std::uint8_t* rows[1] = {rgb.constBits()};
        const int strides[1] = {int(rgb.bytesPerLine())};
        sws_scale(s.scaler, rows, strides, 0, rgb.height(), s.picture->data, s.picture->linesize);
    }
    // Every call, changed or not, advances the video by exactly one frame.
    s.picture->pts = m_pictures++;
    return encode(0, s.picture);
}

bool TMediaWriter::writeSound(std::span<const float> samples) {
    TState& s = *m_state;
    // Example with 1024-sample frames: 2500 pending samples make two frames; 2048 are erased and
    // 452 wait for the next call.
    m_pendingSound.insert(m_pendingSound.end(), samples.begin(), samples.end());
    const std::size_t frame = std::size_t(s.sound->nb_samples);
    std::size_t used = 0;
    for (; m_pendingSound.size() - used >= frame; used += frame) {
        if (int r = av_frame_make_writable(s.sound); r < 0)
            return fail(QStringLiteral("Out of memory"), r);
        // Mono planar float uses a single plane, data[0].
        std::memcpy(s.sound->data[0], m_pendingSound.data() + used, frame * sizeof(float));
        s.sound->pts = m_samples;
        m_samples += std::int64_t(frame);
        if (!encode(1, s.sound))
            return false;
    }
    m_pendingSound.erase(m_pendingSound.begin(), m_pendingSound.begin() + std::ptrdiff_t(used));
    return true;
}

void TMediaWriter::addChapter(double seconds, const QString& title) {
    m_chapters.emplace_back(seconds, title);
}

bool TMediaWriter::finish() {
    TState& s = *m_state;
    // The last, shorter block of sound is filled up with silence.
    if (!m_pendingSound.empty() &&
        !writeSound(std::vector<float>(std::size_t(s.sound->nb_samples) - m_pendingSound.size(), 0.0f)))
        return false;
    // Null frames flush both encoders, so their delayed packets are written before the trailer.
    if (!encode(0, nullptr) || !encode(1, nullptr))
        return false;
    // The last chapter ends at the longer of the two streams; for example, 900 pictures at 15
    // frames per second give 60 s.
    const double seconds = std::max(double(m_pictures) / m_options.framesPerSecond, double(m_samples) / kSoundRate);
    for (std::size_t i = 0; i < m_chapters.size(); ++i) {
        auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
        if (!chapter)
            return fail(QStringLiteral("Out of memory"), AVERROR(ENOMEM));
        // Chapters keep the order in which addChapter() was called, with times in milliseconds.
        // Each ends where the next begins.
        chapter->id = std::int64_t(i) + 1;
        chapter->time_base = {1, 1000};
        chapter->start = std::llround(m_chapters[i].first * 1000);
        chapter->end = std::llround((i + 1 < m_chapters.size() ? m_chapters[i + 1].first : seconds) * 1000);
        av_dict_set(&chapter->metadata, "title", m_chapters[i].second.toUtf8().constData(), 0);
        int count = int(s.format->nb_chapters);
        // The format context takes the chapter over, so avformat_free_context frees it along with
        // its metadata.
        av_dynarray_add(&s.format->chapters, &count, chapter);
        s.format->nb_chapters = unsigned(count);
    }
    if (int r = av_write_trailer(s.format); r < 0)
        return fail(QStringLiteral("Cannot write %1").arg(m_temporary), r);
    // The file is closed before the rename, and pb becomes null, so TState's destructor does not
    // close it again.
    if (int r = avio_closep(&s.format->pb); r < 0)
        return fail(QStringLiteral("Cannot write %1").arg(m_temporary), r);
    // rename() replaces an older file of that name in one step.
    if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_fileName).constData()) != 0)
        return fail(
            QStringLiteral("Cannot name the file %1: %2").arg(m_fileName, QString::fromLocal8Bit(std::strerror(errno))),
            0);
    // From here on, the destructor no longer removes the temporary file, which now carries the
    // final name.
    m_finished = true;
    return true;
}

} // namespace exporting
