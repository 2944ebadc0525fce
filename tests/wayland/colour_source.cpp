/*
 * Publishes one fixed-format 320 x 240 video stream on PipeWire and paints its buffers with the
 * current colour. The constructor builds loop, context, core, stream and timer in that order, each
 * resting on the one before. Each timer tick then triggers a cycle in which Fill paints a buffer,
 * while OnParam answers the format negotiation. The colour crosses threads as an atomic, without
 * the loop lock. A setup that stops early leaves null pointers, which Node() and the destructor
 * test for.
 */
#include "colour_source.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>

#include <cstring>

namespace kx::test {

namespace {
constexpr int kWidth = 320, kHeight = 240, kStride = kWidth * 4;
}

struct ColourSource::Loop {
    std::atomic<uint32_t>* rgb = nullptr;
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_source* timer = nullptr;
    spa_hook listener{};

    static void Fill(void* data) {
        auto* self = static_cast<Loop*>(data);
        pw_buffer* b = pw_stream_dequeue_buffer(self->stream);
        // No free buffer: this frame is skipped and a later tick tries again.
        if (!b)
            return;
        spa_data& d = b->buffer->datas[0];
        if (d.data && d.maxsize >= static_cast<uint32_t>(kStride * kHeight)) {
            // Read once per frame, so a colour set while painting cannot split the picture in two.
            const uint32_t rgb = *self->rgb;
            // BGRx in memory order, lowest byte first: 0x3366cc becomes cc 66 33 00.
            const uint8_t pixel[4] = {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0};
            auto* bytes = static_cast<uint8_t*>(d.data);
            for (int i = 0; i < kWidth * kHeight; ++i)
                std::memcpy(bytes + i * 4, pixel, 4);
            d.chunk->offset = 0;
            d.chunk->stride = kStride;
            d.chunk->size = kStride * kHeight;
        }
        // Queued even when the size check failed, since a buffer kept back would be lost to the
        // stream's pool.
        pw_stream_queue_buffer(self->stream, b);
    }
    static void OnParam(void* data, uint32_t id, const spa_pod* param) {
        auto* self = static_cast<Loop*>(data);
        // A null param means the format was cleared, so there are no buffers to describe.
        if (id != SPA_PARAM_Format || !param)
            return;
        uint8_t buffer[256];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        // Asks for 4 buffers, 2 to 8 accepted, each one block of 1280 * 240 = 307200 bytes, the
        // least Fill will paint.
        const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
            SPA_PARAM_BUFFERS_size, SPA_POD_Int(kStride * kHeight), SPA_PARAM_BUFFERS_stride,
            SPA_POD_Int(kStride)))};
        pw_stream_update_params(self->stream, params, 1);
    }
};

ColourSource::ColourSource(uint32_t rgb) : m_rgb(rgb), m_loop(std::make_unique<Loop>()) {
    pw_init(nullptr, nullptr);
    Loop& l = *m_loop;
    l.rgb = &m_rgb;
    l.loop = pw_thread_loop_new("kx test source", nullptr);
    if (!l.loop)
        return;
    l.context = pw_context_new(pw_thread_loop_get_loop(l.loop), nullptr, 0);
    // Held from before the start, so the loop thread runs no callback on a half-built Loop.
    pw_thread_loop_lock(l.loop);
    pw_thread_loop_start(l.loop);
    l.core = l.context ? pw_context_connect(l.context, nullptr, 0) : nullptr;
    if (l.core) {
        l.stream = pw_stream_new(l.core, "kx test screen",
                                 pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", nullptr));
        // Static because the listener keeps a pointer to this table for as long as the stream
        // lives.
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.param_changed = &Loop::OnParam;
            e.process = &Loop::Fill;
            return e;
        }();
        pw_stream_add_listener(l.stream, &l.listener, &events, &l);
        spa_rectangle size{kWidth, kHeight};
        spa_fraction rate{30, 1};
        uint8_t buffer[512];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
            SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
            SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx), SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)))};
        // DRIVER lets the timer start cycles itself; MAP_BUFFERS gives Fill a pointer it can write
        // through.
        pw_stream_connect(
            l.stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
            static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS),
            params, 1);
        // The driver of its own graph: a frame every 33 ms.
        l.timer = pw_loop_add_timer(
            pw_thread_loop_get_loop(l.loop),
            [](void* data, uint64_t) {
                auto* self = static_cast<Loop*>(data);
                if (pw_stream_get_state(self->stream, nullptr) == PW_STREAM_STATE_STREAMING)
                    pw_stream_trigger_process(self->stream);
            },
            &l);
        // The first expiry is 1 ns because a zero one would disarm the timer.
        timespec first{0, 1}, every{0, 33'000'000};
        pw_loop_update_timer(pw_thread_loop_get_loop(l.loop), l.timer, &first, &every, false);
    }
    pw_thread_loop_unlock(l.loop);
}

ColourSource::~ColourSource() {
    Loop& l = *m_loop;
    if (!l.loop)
        return;
    pw_thread_loop_lock(l.loop);
    if (l.timer)
        pw_loop_destroy_source(pw_thread_loop_get_loop(l.loop), l.timer);
    if (l.stream)
        pw_stream_destroy(l.stream);
    if (l.core)
        pw_core_disconnect(l.core);
    // Released before the stop, which joins the loop thread: that thread may need the lock to
    // finish.
    pw_thread_loop_unlock(l.loop);
    pw_thread_loop_stop(l.loop);
    if (l.context)
        pw_context_destroy(l.context);
    pw_thread_loop_destroy(l.loop);
}

uint32_t ColourSource::Node() const {
    Loop& l = *m_loop;
    if (!l.stream)
        return 0;
    pw_thread_loop_lock(l.loop);
    const pw_stream_state state = pw_stream_get_state(l.stream, nullptr);
    const uint32_t node = pw_stream_get_node_id(l.stream);
    pw_thread_loop_unlock(l.loop);
    // States are ordered, with error and connecting below paused, so these give 0 too.
    return state >= PW_STREAM_STATE_PAUSED && node != SPA_ID_INVALID ? node : 0;
}

} // namespace kx::test
