/*
 * Follows one screen cast stream on the calling thread and turns its frames into colour
 * statistics. FollowScreenCast builds loop, context, core and stream inside a Follower, then
 * iterates the loop until a stop is requested or a callback writes a reason into `ended`. The
 * callbacks run within that iteration: the negotiated format sets size and byte layout, then each
 * buffer is dequeued, sampled by SampleFrame when a pass is due, and queued again. With everything
 * on one thread, the Follower needs no lock.
 */
#include "platform/screen/pipewire_frames.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace kx::audio {

namespace {

struct LayoutRow {
    spa_video_format format;
    PixelLayout layout; // byte indexes in memory order
};
// The format names give the bytes in memory order: BGRx is blue, green, red, padding, so red is
// byte 2, green 1, blue 0. Keep this table in step with the formats offered in FollowScreenCast;
// one offered but not listed here would have all its frames turned down by SampleFrame.
constexpr LayoutRow kLayouts[] = {
    {SPA_VIDEO_FORMAT_BGRx, {2, 1, 0}}, {SPA_VIDEO_FORMAT_BGRA, {2, 1, 0}},
    {SPA_VIDEO_FORMAT_RGBx, {0, 1, 2}}, {SPA_VIDEO_FORMAT_RGBA, {0, 1, 2}},
    {SPA_VIDEO_FORMAT_xRGB, {1, 2, 3}}, {SPA_VIDEO_FORMAT_ARGB, {1, 2, 3}},
    {SPA_VIDEO_FORMAT_xBGR, {3, 2, 1}}, {SPA_VIDEO_FORMAT_ABGR, {3, 2, 1}},
};

using Clock = std::chrono::steady_clock;

// One screen cast stream on its own loop, run by the calling thread.
struct Follower {
    Follower(const ScreenSource::ColoursFn& report, std::chrono::milliseconds every)
        : onColours(report), interval(every) {}
    // The listeners hold this object's address and its hooks are linked into PipeWire's lists, so
    // it must stay where it was built.
    Follower(const Follower&) = delete;
    Follower& operator=(const Follower&) = delete;

    // A reference, not a copy: the caller's function must outlive the Follower.
    const ScreenSource::ColoursFn& onColours;
    std::chrono::milliseconds interval;
    pw_main_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook coreListener{};
    spa_hook streamListener{};
    spa_video_info_raw format{};
    PixelLayout layout;
    // Starts at the clock's epoch, so the first frame is due at once.
    Clock::time_point nextPass{};
    std::string ended; // why the stream is over; empty while it runs

    // Tears down in reverse order of creation, since each object depends on the one made before
    // it. The null checks let a half-built Follower go through here, and the hooks and `ended` are
    // still alive if a callback fires meanwhile.
    ~Follower() {
        if (stream)
            pw_stream_destroy(stream);
        if (core)
            pw_core_disconnect(core);
        if (context)
            pw_context_destroy(context);
        if (loop)
            pw_main_loop_destroy(loop);
    }

    void OnFormat(const spa_pod* param) {
        if (spa_format_video_raw_parse(param, &format) < 0) {
            ended = "unreadable stream format";
            return;
        }
        // An unlisted format gives indexes of -1; the stream then keeps running but none of its
        // frames is reported.
        layout = LayoutOfVideoFormat(format.format);
        // Frames in memory we can read; never GPU buffers.
        uint8_t buffer[256];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        // dataType is a bit mask with one bit per memory type, so this accepts either plain
        // pointers or memory files.
        const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
            SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))))};
        pw_stream_update_params(stream, params, 1);
    }

    // Once dequeued, a buffer goes back on every path, sampled or not; a kept one would be lost to
    // the producer and the stream would run dry.
    void OnFrame() {
        pw_buffer* b = pw_stream_dequeue_buffer(stream);
        if (!b)
            return;
        const spa_data& d = b->buffer->datas[0];
        const Clock::time_point now = Clock::now();
        // Frames before nextPass are dropped unread: with a 33 ms interval, frames at 0, 17 and 34
        // ms are sampled at 0 and 34.
        if (b->buffer->n_datas > 0 && d.data && d.chunk && now >= nextPass) {
            // Offset and size come from the producer and are clamped to the mapping. Clamping the
            // offset first keeps the subtraction from wrapping: maxsize 1000, offset 200, size 900
            // leaves 800.
            const size_t offset = std::min<size_t>(d.chunk->offset, d.maxsize);
            const size_t size = std::min<size_t>(d.chunk->size, d.maxsize - offset);
            const int width = static_cast<int>(format.size.width);
            // Without a stride the rows are taken as tightly packed: 1920 pixels make 7680 bytes.
            const int stride = d.chunk->stride > 0 ? d.chunk->stride : width * 4;
            ScreenColours colours{};
            if (SampleFrame(static_cast<const uint8_t*>(d.data) + offset, size, width,
                            static_cast<int>(format.size.height), stride, layout, colours)) {
                onColours(colours);
                // Moves only after a successful sample, so an unusable frame does not cost an
                // interval.
                nextPass = now + interval;
            }
        }
        pw_stream_queue_buffer(stream, b);
    }
};

const pw_core_events kCoreEvents = [] {
    pw_core_events e{};
    e.version = PW_VERSION_CORE_EVENTS;
    e.error = [](void* data, uint32_t id, int, int, const char* message) {
        // Errors on other objects do not end the cast here; the stream's own failures arrive
        // through state_changed.
        if (id == PW_ID_CORE)
            static_cast<Follower*>(data)->ended = std::string("pipewire: ") + message;
    };
    return e;
}();

const pw_stream_events kStreamEvents = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char* error) {
        auto* f = static_cast<Follower*>(data);
        if (state == PW_STREAM_STATE_ERROR)
            f->ended = std::string("stream failed: ") + (error ? error : "");
        else if (state == PW_STREAM_STATE_UNCONNECTED)
            f->ended = "stream closed";
    };
    e.param_changed = [](void* data, uint32_t id, const spa_pod* param) {
        // A null param means the format was cleared; the last one is kept.
        if (id == SPA_PARAM_Format && param)
            static_cast<Follower*>(data)->OnFormat(param);
    };
    e.process = [](void* data) { static_cast<Follower*>(data)->OnFrame(); };
    return e;
}();

} // namespace

PixelLayout LayoutOfVideoFormat(uint32_t spaVideoFormat) {
    const auto row = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                  [&](const LayoutRow& r) { return r.format == spaVideoFormat; });
    return row == std::end(kLayouts) ? PixelLayout{} : row->layout;
}

bool SampleFrame(const uint8_t* data, size_t size, int width, int height, int stride,
                 PixelLayout layout, ScreenColours& out) {
    // Testing red alone is enough for layouts from the table, which sets all three indexes or
    // none.
    if (!data || layout.red < 0 || width <= 0 || height <= 0 || stride < width * 4)
        return false;
    const std::vector<int> cols = GridOffsets(width);
    const std::vector<int> rows = GridOffsets(height);
    // Needs only the bytes up to the last sampled pixel, not a whole frame. With last row 899,
    // last column 1727 and stride 7680: 899 * 7680 + 1728 * 4 = 6,911,232 bytes.
    if (cols.empty() || rows.empty() ||
        static_cast<size_t>(rows.back()) * stride + (cols.back() + 1) * 4 > size)
        return false;
    std::vector<uint32_t> pixels;
    pixels.reserve(cols.size() * rows.size());
    for (int y : rows) {
        const uint8_t* row = data + static_cast<size_t>(y) * stride;
        for (int x : cols) {
            const uint8_t* p = row + static_cast<size_t>(x) * 4;
            pixels.push_back(uint32_t(p[layout.red]) << 16 | uint32_t(p[layout.green]) << 8 |
                             p[layout.blue]);
        }
    }
    out = ColourStatistics(pixels);
    return true;
}

std::string FollowScreenCast(int fd, uint32_t node, std::stop_token stop,
                             std::chrono::milliseconds interval,
                             const ScreenSource::ColoursFn& onColours) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { pw_init(nullptr, nullptr); });
    Follower f(onColours, interval);
    f.loop = pw_main_loop_new(nullptr);
    // Each step runs only if the one before worked, so the single test of f.core covers all three.
    f.context = f.loop ? pw_context_new(pw_main_loop_get_loop(f.loop), nullptr, 0) : nullptr;
    f.core = f.context ? pw_context_connect_fd(f.context, fd, nullptr, 0) : nullptr;
    if (!f.core) {
        // pw_context_connect_fd closes the descriptor itself on failure; it is closed here only
        // when that call was never reached.
        if (!f.context)
            close(fd);
        return "cannot reach the screen cast's PipeWire remote";
    }
    pw_core_add_listener(f.core, &f.coreListener, &kCoreEvents, &f);
    f.stream = pw_stream_new(f.core, "Kestrelix screen colours",
                             pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                               "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!f.stream)
        return "cannot make a PipeWire stream";
    pw_stream_add_listener(f.stream, &f.streamListener, &kStreamEvents, &f);

    spa_rectangle size{640, 480}, minSize{1, 1}, maxSize{16384, 16384};
    spa_fraction rate{30, 1}, minRate{0, 1}, maxRate{1000, 1};
    uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    // The first value of an enum choice is the default, hence nine values for eight formats. A
    // minimum rate of 0/1 also admits casts with a variable frame rate.
    const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(9, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx,
                               SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA,
                               SPA_VIDEO_FORMAT_xRGB, SPA_VIDEO_FORMAT_ARGB, SPA_VIDEO_FORMAT_xBGR,
                               SPA_VIDEO_FORMAT_ABGR),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &minSize, &maxSize),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate, &minRate, &maxRate)))};
    // MAP_BUFFERS has memory files mapped for us; without it OnFrame would find no data pointer
    // for them.
    if (pw_stream_connect(
            f.stream, PW_DIRECTION_INPUT, node,
            static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
            params, 1) < 0)
        return "cannot connect to the screen cast's stream";

    pw_loop* loop = pw_main_loop_get_loop(f.loop);
    pw_loop_enter(loop);
    while (!stop.stop_requested() && f.ended.empty())
        pw_loop_iterate(loop, 100); // ms: how long a stop may wait
    pw_loop_leave(loop);
    // A stop wins over a reason set in the same iteration, so an empty result means a stop.
    return stop.stop_requested() ? std::string() : f.ended;
}

} // namespace kx::audio
