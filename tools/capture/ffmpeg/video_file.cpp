#include "capture/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <future>
#include <memory>

#include "capture/progress_bar.h"
#include "capture/video_picture.h"

namespace {

constexpr int kIoBufferBytes = 1 << 16;

struct Codec {
    const char* muxer;
    const char* encoder;
    AVPixelFormat pixels;
};

Codec codecOf(VideoContainer container) {
    switch (container) {
        case VideoContainer::mp4: return {"mp4", "libx264", AV_PIX_FMT_YUV420P};
        case VideoContainer::webm: return {"webm", "libvpx-vp9", AV_PIX_FMT_YUV420P};
        case VideoContainer::mkv: break;
    }
    return {"matroska", "ffv1", AV_PIX_FMT_BGR0};
}

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The muxer writes through the tool's own stream (output_file.h): a file
// that is replaced can be sought, from where the stream stood at the start.
struct Sink {
    std::FILE* file;
    bool seekable;
    off_t start = 0;
    int error = 0;  // errno of the first write that failed
};

int writeBytes(void* opaque, std::uint8_t* bytes, int size) {
    auto* sink = static_cast<Sink*>(opaque);
    if (std::fwrite(bytes, 1, static_cast<std::size_t>(size), sink->file) == static_cast<std::size_t>(size)) return size;
    if (!sink->error) sink->error = errno ? errno : EIO;
    return AVERROR(sink->error);
}

std::int64_t seekBytes(void* opaque, std::int64_t offset, int whence) {
    auto* sink = static_cast<Sink*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat status {};
        std::fflush(sink->file);
        return fstat(fileno(sink->file), &status) == 0 ? status.st_size - sink->start : AVERROR(errno);
    }
    whence &= ~AVSEEK_FORCE;
    if (whence == SEEK_SET) offset += sink->start;
    if (fseeko(sink->file, offset, whence) != 0) return AVERROR(errno);
    return ftello(sink->file) - sink->start;
}

bool seekable(std::FILE* file) {
    struct stat status {};
    return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) && ftello(file) >= 0;
}

struct FormatFree {
    void operator()(AVFormatContext* format) const {
        if (format->pb) {
            av_freep(&format->pb->buffer);
            avio_context_free(&format->pb);
        }
        avformat_free_context(format);
    }
};
struct CodecFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// The encoder's settings: quick enough for a clip in less than its own
// length, sharp blocks at a size a video site takes whole.
void configure(AVCodecContext* codec, VideoContainer container, const VideoClip& clip, bool fragments) {
    codec->width = clip.width;
    codec->height = clip.height;
    codec->time_base = {kVideoFrameSecondsNumerator, kVideoFrameSecondsDenominator};
    codec->framerate = {kVideoFrameSecondsDenominator, kVideoFrameSecondsNumerator};
    codec->sample_aspect_ratio = {1, 1};
    codec->thread_count = 0;  // as many as the machine has
    if (container == VideoContainer::mkv) {
        codec->pix_fmt = AV_PIX_FMT_BGR0;
        // Slices coded side by side, each with its checksum, and Golomb-Rice
        // codes: a fifth faster than the range coder, some 7 % larger.
        codec->level = 3;
        codec->slices = 30;
        av_opt_set_int(codec->priv_data, "coder", 0, 0);
        av_opt_set_int(codec->priv_data, "slicecrc", 1, 0);
        codec->gop_size = 1;
        return;
    }
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->color_range = AVCOL_RANGE_MPEG;
    codec->colorspace = AVCOL_SPC_BT709;
    codec->color_primaries = AVCOL_PRI_BT709;
    codec->color_trc = AVCOL_TRC_BT709;
    codec->gop_size = 350;  // a key frame every 5 s
    if (container == VideoContainer::mp4) {
        // The rate capped, so that ten seconds stay under 8 MB whatever the texture.
        av_opt_set(codec->priv_data, "preset", "veryfast", 0);
        av_opt_set(codec->priv_data, "crf", "22", 0);
        codec->rc_max_rate = 5500000;
        codec->rc_buffer_size = 11000000;
        if (fragments) codec->max_b_frames = 0;
        return;
    }
    av_opt_set(codec->priv_data, "deadline", "realtime", 0);
    av_opt_set_int(codec->priv_data, "cpu-used", 8, 0);
    av_opt_set_int(codec->priv_data, "row-mt", 1, 0);
    av_opt_set_int(codec->priv_data, "tile-columns", 2, 0);
    av_opt_set_int(codec->priv_data, "crf", 30, 0);
    codec->bit_rate = 6000000;
}

class VideoWriter {
public:
    VideoWriter(const VideoClip& clip, VideoContainer container, std::FILE* file)
        : clip_(clip), container_(container), sink_{file, seekable(file)} {
        if (sink_.seekable) sink_.start = ftello(file);
    }

    std::string open();
    // Frame k's picture into the frame of its own (k odd or even), and then
    // that frame to the encoder: the next can be filled while one is encoded.
    std::string fill(const std::uint8_t* indices, const std::uint8_t* rgb, const VideoPalette& palette,
                     const BlockLayout& layout, std::int64_t k);
    std::string add(std::int64_t k) { return send(frames_[k % 2].get()); }
    std::string finish();

private:
    std::string send(AVFrame* frame);
    std::string failed(int code, const char* doing) {
        return sink_.error ? std::strerror(sink_.error) : std::string(doing) + ": " + avError(code);
    }

    VideoClip clip_;
    VideoContainer container_;
    Sink sink_;
    std::unique_ptr<AVFormatContext, FormatFree> format_;
    std::unique_ptr<AVCodecContext, CodecFree> codec_;
    std::unique_ptr<AVFrame, FrameFree> frames_[2];
    std::unique_ptr<AVPacket, PacketFree> packet_;
    AVStream* stream_ = nullptr;
};

std::string VideoWriter::open() {
    const Codec kind = codecOf(container_);
    AVFormatContext* format = nullptr;
    if (const int code = avformat_alloc_output_context2(&format, nullptr, kind.muxer, nullptr); code < 0) {
        return failed(code, "no muxer");
    }
    format_.reset(format);
    const AVCodec* encoder = avcodec_find_encoder_by_name(kind.encoder);
    if (!encoder) return std::string("this FFmpeg has no ") + kind.encoder + " encoder";
    codec_.reset(avcodec_alloc_context3(encoder));
    frames_[0].reset(av_frame_alloc());
    frames_[1].reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!codec_ || !frames_[0] || !frames_[1] || !packet_) return std::strerror(ENOMEM);
    configure(codec_.get(), container_, clip_, !sink_.seekable);
    if (format->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int code = avcodec_open2(codec_.get(), encoder, nullptr); code < 0) {
        return failed(code, "cannot start the encoder");
    }
    stream_ = avformat_new_stream(format, nullptr);
    if (!stream_) return std::strerror(ENOMEM);
    stream_->time_base = {1, kVideoFrameSecondsDenominator};
    stream_->avg_frame_rate = codec_->framerate;
    if (const int code = avcodec_parameters_from_context(stream_->codecpar, codec_.get()); code < 0) {
        return failed(code, "cannot describe the stream");
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    format->pb = avio_alloc_context(buffer, kIoBufferBytes, 1, &sink_, nullptr, writeBytes,
                                    sink_.seekable ? seekBytes : nullptr);
    if (!format->pb) {
        av_free(buffer);
        return std::strerror(ENOMEM);
    }
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    // Without seeking back, an MP4 is written as fragments, each whole as it goes
    // (configure leaves out the frames coded out of order, which would need an
    // edit list in the header to start at time 0).
    if (container_ == VideoContainer::mp4 && !sink_.seekable) {
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    }
    const int code = avformat_write_header(format, &options);
    av_dict_free(&options);
    if (code < 0) return failed(code, "cannot start the file");

    for (auto& frame : frames_) {
        frame->format = codec_->pix_fmt;
        frame->width = clip_.width;
        frame->height = clip_.height;
        if (const int code = av_frame_get_buffer(frame.get(), 0); code < 0) return failed(code, "no frame");
    }
    return {};
}

std::string VideoWriter::fill(const std::uint8_t* indices, const std::uint8_t* rgb, const VideoPalette& palette,
                              const BlockLayout& layout, std::int64_t k) {
    AVFrame* frame = frames_[k % 2].get();
    // The encoder may still hold this frame's pictures from two frames ago:
    // then it gets buffers of its own.
    if (const int code = av_frame_make_writable(frame); code < 0) return failed(code, "no frame");
    if (container_ == VideoContainer::mkv) {
        writeBgr0(indices, rgb, layout, frame->data[0], frame->linesize[0]);
    } else {
        writeYuv420(indices, palette, layout,
                    {{frame->data[0], frame->data[1], frame->data[2]}, {frame->linesize[0], frame->linesize[1], frame->linesize[2]}});
    }
    frame->pts = k;
    return {};
}

// Hands the encoder a frame (or, with none, the end), and the muxer what comes of it.
std::string VideoWriter::send(AVFrame* frame) {
    if (const int code = avcodec_send_frame(codec_.get(), frame); code < 0) return failed(code, "cannot encode");
    for (;;) {
        const int code = avcodec_receive_packet(codec_.get(), packet_.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return {};
        if (code < 0) return failed(code, "cannot encode");
        av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        if (const int written = av_interleaved_write_frame(format_.get(), packet_.get()); written < 0) {
            return failed(written, "cannot write");
        }
    }
}

std::string VideoWriter::finish() {
    if (std::string error = send(nullptr); !error.empty()) return error;
    if (const int code = av_write_trailer(format_.get()); code < 0) return failed(code, "cannot end the file");
    avio_flush(format_->pb);
    if (format_->pb->error < 0 || sink_.error) return failed(format_->pb->error, "cannot write");
    return {};
}

}  // namespace

std::optional<VideoContainer> containerNamed(const std::string& format) {
    if (format == "mp4") return VideoContainer::mp4;
    if (format == "webm") return VideoContainer::webm;
    if (format == "mkv") return VideoContainer::mkv;
    return std::nullopt;
}

std::optional<VideoContainer> containerOfName(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return std::nullopt;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return containerNamed(extension);
}

std::string writeVideoClip(const VideoClip& clip, VideoContainer container, const std::uint8_t* palette,
                           const FrameAt& frameAt, std::FILE* file) {
    av_log_set_level(AV_LOG_QUIET);  // the tool says what went wrong, in one line
    VideoWriter writer(clip, container, file);
    std::string error = writer.open();
    const VideoPalette colours = videoPalette(palette);
    const BlockLayout layout = blockLayout(clip.width, clip.height);
    const std::int64_t frames = videoFrameCount(clip);
    ProgressBar progress(frames);
    // Frame k + 1 is drawn and made a video frame on a thread of its own while
    // the encoder takes frame k (FFV1's slices and x264's threads would
    // otherwise wait for each picture): only that thread draws.
    const auto fillFrame = [&](std::int64_t k) {
        return writer.fill(frameAt(videoFrameTicks(clip, k)), palette, colours, layout, k);
    };
    std::future<std::string> next;
    if (error.empty()) next = std::async(std::launch::async, fillFrame, 0);
    for (std::int64_t k = 0; k < frames && error.empty(); ++k) {
        error = next.get();
        if (!error.empty()) break;
        if (k + 1 < frames) next = std::async(std::launch::async, fillFrame, k + 1);
        error = writer.add(k);
        progress.update(k + 1);
    }
    if (next.valid()) next.wait();  // a fill under way when the encoder failed
    if (error.empty()) error = writer.finish();
    return error;
}
