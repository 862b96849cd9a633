// FFmpeg's functions that the program calls, each passing the call on to the library's own
// function, which is looked up (and the libraries loaded) on the first call: see
// FFmpegLibraries.h. The compiler checks every row against FFmpeg's own declaration.
#include <cerrno>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/base/LibrariesOnDemand.h"
#include "platform/media/FFmpegLibraries.h"

// The last column is what a call answers when FFmpeg cannot be loaded: FFmpeg's own failure for
// that function (a null pointer, a negative AVERROR, 0 where 0 says "no").
#define SYW_FFMPEG(result, name, parameters, arguments, ...)                               \
  SYW_FORWARDED_FUNCTION(platform::FFmpegLibraries::libraries(), result, name, parameters, \
                         arguments, __VA_ARGS__)

// clang-format off
SYW_FFMPEG(AVAudioFifo *, av_audio_fifo_alloc, (enum AVSampleFormat sample_fmt, int channels, int nb_samples), (sample_fmt, channels, nb_samples), nullptr)
SYW_FFMPEG(void, av_audio_fifo_free, (AVAudioFifo *af), (af))
SYW_FFMPEG(int, av_audio_fifo_read, (AVAudioFifo *af, void **data, int nb_samples), (af, data, nb_samples), AVERROR(ENOSYS))
SYW_FFMPEG(int, av_audio_fifo_size, (AVAudioFifo *af), (af), 0)
SYW_FFMPEG(int, av_audio_fifo_write, (AVAudioFifo *af, void **data, int nb_samples), (af, data, nb_samples), AVERROR(ENOSYS))
SYW_FFMPEG(int, av_channel_layout_copy, (AVChannelLayout *dst, const AVChannelLayout *src), (dst, src), AVERROR(ENOSYS))
SYW_FFMPEG(void, av_channel_layout_default, (AVChannelLayout *ch_layout, int nb_channels), (ch_layout, nb_channels))
SYW_FFMPEG(void, av_channel_layout_uninit, (AVChannelLayout *channel_layout), (channel_layout))
SYW_FFMPEG(void, av_dict_free, (AVDictionary **m), (m))
SYW_FFMPEG(int, av_dict_set, (AVDictionary **pm, const char *key, const char *value, int flags), (pm, key, value, flags), AVERROR(ENOSYS))
SYW_FFMPEG(int, av_dict_set_int, (AVDictionary **pm, const char *key, int64_t value, int flags), (pm, key, value, flags), AVERROR(ENOSYS))
SYW_FFMPEG(int, av_find_best_stream, (AVFormatContext *ic, enum AVMediaType type, int wanted_stream_nb, int related_stream, const AVCodec **decoder_ret, int flags), (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags), AVERROR(ENOSYS))
SYW_FFMPEG(AVFrame *, av_frame_alloc, (void), (), nullptr)
SYW_FFMPEG(void, av_frame_free, (AVFrame **frame), (frame))
SYW_FFMPEG(int, av_frame_get_buffer, (AVFrame *frame, int align), (frame, align), AVERROR(ENOSYS))
SYW_FFMPEG(AVBufferRef *, av_frame_get_plane_buffer, (AVFrame *frame, int plane), (frame, plane), nullptr)
SYW_FFMPEG(int, av_frame_is_writable, (AVFrame *frame), (frame), 0)
SYW_FFMPEG(int, av_frame_make_writable, (AVFrame *frame), (frame), AVERROR(ENOSYS))
SYW_FFMPEG(void, av_frame_move_ref, (AVFrame *dst, AVFrame *src), (dst, src))
SYW_FFMPEG(void, av_frame_unref, (AVFrame *frame), (frame))
SYW_FFMPEG(void, av_free, (void *ptr), (ptr))
SYW_FFMPEG(void, av_freep, (void *ptr), (ptr))
SYW_FFMPEG(const char *, av_get_pix_fmt_name, (enum AVPixelFormat pix_fmt), (pix_fmt), nullptr)
SYW_FFMPEG(void, av_image_copy, (uint8_t *dst_data[4], int dst_linesizes[4], const uint8_t *src_data[4], const int src_linesizes[4], enum AVPixelFormat pix_fmt, int width, int height), (dst_data, dst_linesizes, src_data, src_linesizes, pix_fmt, width, height))
SYW_FFMPEG(void, av_image_fill_max_pixsteps, (int max_pixsteps[4], int max_pixstep_comps[4], const AVPixFmtDescriptor *pixdesc), (max_pixsteps, max_pixstep_comps, pixdesc))
SYW_FFMPEG(int, av_image_get_linesize, (enum AVPixelFormat pix_fmt, int width, int plane), (pix_fmt, width, plane), AVERROR(ENOSYS))
SYW_FFMPEG(int, av_interleaved_write_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt), AVERROR(ENOSYS))
SYW_FFMPEG(void, av_log_set_level, (int level), (level))
SYW_FFMPEG(void *, av_malloc, (size_t size), (size), nullptr)
SYW_FFMPEG(int, av_new_packet, (AVPacket *pkt, int size), (pkt, size), AVERROR(ENOSYS))
SYW_FFMPEG(int, av_opt_set, (void *obj, const char *name, const char *val, int search_flags), (obj, name, val, search_flags), AVERROR(ENOSYS))
SYW_FFMPEG(AVPacket *, av_packet_alloc, (void), (), nullptr)
SYW_FFMPEG(void, av_packet_free, (AVPacket **pkt), (pkt))
SYW_FFMPEG(void, av_packet_rescale_ts, (AVPacket *pkt, AVRational tb_src, AVRational tb_dst), (pkt, tb_src, tb_dst))
SYW_FFMPEG(void, av_packet_unref, (AVPacket *pkt), (pkt))
SYW_FFMPEG(int, av_pix_fmt_count_planes, (enum AVPixelFormat pix_fmt), (pix_fmt), AVERROR(ENOSYS))
SYW_FFMPEG(const AVPixFmtDescriptor *, av_pix_fmt_desc_get, (enum AVPixelFormat pix_fmt), (pix_fmt), nullptr)
SYW_FFMPEG(int, av_read_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt), AVERROR(ENOSYS))
SYW_FFMPEG(int, av_seek_frame, (AVFormatContext *s, int stream_index, int64_t timestamp, int flags), (s, stream_index, timestamp, flags), AVERROR(ENOSYS))
SYW_FFMPEG(uint8_t *, av_stream_get_side_data, (const AVStream *stream, enum AVPacketSideDataType type, size_t *size), (stream, type, size), nullptr)
SYW_FFMPEG(uint8_t *, av_stream_new_side_data, (AVStream *stream, enum AVPacketSideDataType type, size_t size), (stream, type, size), nullptr)
SYW_FFMPEG(int, av_strerror, (int errnum, char *errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size), (std::snprintf(errbuf, errbuf_size, "FFmpeg is not loaded"), AVERROR(ENOSYS)))
SYW_FFMPEG(int, av_write_trailer, (AVFormatContext *s), (s), AVERROR(ENOSYS))
SYW_FFMPEG(AVCodecContext *, avcodec_alloc_context3, (const AVCodec *codec), (codec), nullptr)
SYW_FFMPEG(const AVCodec *, avcodec_find_decoder, (enum AVCodecID id), (id), nullptr)
SYW_FFMPEG(const AVCodec *, avcodec_find_encoder, (enum AVCodecID id), (id), nullptr)
SYW_FFMPEG(const AVCodec *, avcodec_find_encoder_by_name, (const char *name), (name), nullptr)
SYW_FFMPEG(void, avcodec_flush_buffers, (AVCodecContext *avctx), (avctx))
SYW_FFMPEG(void, avcodec_free_context, (AVCodecContext **avctx), (avctx))
SYW_FFMPEG(const char *, avcodec_get_name, (enum AVCodecID id), (id), "unknown_codec")
SYW_FFMPEG(int, avcodec_open2, (AVCodecContext *avctx, const AVCodec *codec, AVDictionary **options), (avctx, codec, options), AVERROR(ENOSYS))
SYW_FFMPEG(int, avcodec_parameters_from_context, (AVCodecParameters *par, const AVCodecContext *codec), (par, codec), AVERROR(ENOSYS))
SYW_FFMPEG(int, avcodec_parameters_to_context, (AVCodecContext *codec, const AVCodecParameters *par), (codec, par), AVERROR(ENOSYS))
SYW_FFMPEG(int, avcodec_receive_frame, (AVCodecContext *avctx, AVFrame *frame), (avctx, frame), AVERROR(ENOSYS))
SYW_FFMPEG(int, avcodec_receive_packet, (AVCodecContext *avctx, AVPacket *avpkt), (avctx, avpkt), AVERROR(ENOSYS))
SYW_FFMPEG(int, avcodec_send_frame, (AVCodecContext *avctx, const AVFrame *frame), (avctx, frame), AVERROR(ENOSYS))
SYW_FFMPEG(int, avcodec_send_packet, (AVCodecContext *avctx, const AVPacket *avpkt), (avctx, avpkt), AVERROR(ENOSYS))
SYW_FFMPEG(AVFormatContext *, avformat_alloc_context, (void), (), nullptr)
SYW_FFMPEG(int, avformat_alloc_output_context2, (AVFormatContext **ctx, const AVOutputFormat *oformat, const char *format_name, const char *filename), (ctx, oformat, format_name, filename), AVERROR(ENOSYS))
SYW_FFMPEG(void, avformat_close_input, (AVFormatContext **s), (s))
SYW_FFMPEG(int, avformat_find_stream_info, (AVFormatContext *ic, AVDictionary **options), (ic, options), AVERROR(ENOSYS))
SYW_FFMPEG(void, avformat_free_context, (AVFormatContext *s), (s))
SYW_FFMPEG(AVStream *, avformat_new_stream, (AVFormatContext *s, const AVCodec *c), (s, c), nullptr)
SYW_FFMPEG(int, avformat_open_input, (AVFormatContext **ps, const char *url, const AVInputFormat *fmt, AVDictionary **options), (ps, url, fmt, options), AVERROR(ENOSYS))
SYW_FFMPEG(int, avformat_write_header, (AVFormatContext *s, AVDictionary **options), (s, options), AVERROR(ENOSYS))
SYW_FFMPEG(AVIOContext *, avio_alloc_context, (unsigned char *buffer, int buffer_size, int write_flag, void *opaque, int (*read_packet)(void *opaque, uint8_t *buf, int buf_size), int (*write_packet)(void *opaque, uint8_t *buf, int buf_size), int64_t (*seek)(void *opaque, int64_t offset, int whence)), (buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek), nullptr)
SYW_FFMPEG(int, avio_closep, (AVIOContext **s), (s), AVERROR(ENOSYS))
SYW_FFMPEG(void, avio_context_free, (AVIOContext **s), (s))
SYW_FFMPEG(int, avio_open, (AVIOContext **s, const char *url, int flags), (s, url, flags), AVERROR(ENOSYS))
SYW_FFMPEG(int, swr_alloc_set_opts2, (struct SwrContext **ps, AVChannelLayout *out_ch_layout, enum AVSampleFormat out_sample_fmt, int out_sample_rate, AVChannelLayout *in_ch_layout, enum AVSampleFormat in_sample_fmt, int in_sample_rate, int log_offset, void *log_ctx), (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate, log_offset, log_ctx), AVERROR(ENOSYS))
SYW_FFMPEG(int, swr_convert, (struct SwrContext *s, uint8_t **out, int out_count, const uint8_t **in , int in_count), (s, out, out_count, in, in_count), AVERROR(ENOSYS))
SYW_FFMPEG(void, swr_free, (struct SwrContext **s), (s))
SYW_FFMPEG(int, swr_get_out_samples, (struct SwrContext *s, int in_samples), (s, in_samples), AVERROR(ENOSYS))
SYW_FFMPEG(int, swr_init, (struct SwrContext *s), (s), AVERROR(ENOSYS))
SYW_FFMPEG(void, sws_freeContext, (struct SwsContext *swsContext), (swsContext))
SYW_FFMPEG(struct SwsContext *, sws_getCachedContext, (struct SwsContext *context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat, int flags, SwsFilter *srcFilter, SwsFilter *dstFilter, const double *param), (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param), nullptr)
SYW_FFMPEG(struct SwsContext *, sws_getContext, (int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat, int flags, SwsFilter *srcFilter, SwsFilter *dstFilter, const double *param), (srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param), nullptr)
SYW_FFMPEG(int, sws_scale, (struct SwsContext *c, const uint8_t *const srcSlice[], const int srcStride[], int srcSliceY, int srcSliceH, uint8_t *const dst[], const int dstStride[]), (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride), AVERROR(ENOSYS))
// clang-format on
