/*
 * Samples the X root window on a thread of its own and reports colour statistics after each
 * complete pass. Start opens the connection, tries to share a memory segment with the server and
 * hands both to the thread. Each pass in Loop asks for the screen's size, clips the wanted area to
 * it, lays the grid, and has ReadStrips fetch one strip, a pixel high, per grid row. Without
 * shared memory the same strips come over the socket. The area may change during a run and is
 * guarded by the mutex; Stop joins the thread before it drops the connection.
 */
#include "platform/screen/screen_sampler.h"
#include "platform/thread_name.h"

#include "platform/debug_out.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <thread>
#include <vector>

namespace kx::audio {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The X connection and, when the server allows it, one shared segment big
// enough for every strip of a pass. Used only by the sampler thread after Start.
struct ScreenSampler::Connection {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    uint32_t masks[3] = {0, 0, 0}; // red, green, blue of the root visual
    bool fourBytes = false;        // 32 bits per pixel, the layout we decode
    xcb_shm_seg_t segment = 0;
    uint8_t* shared = nullptr;
    size_t sharedSize = 0;

    ~Connection() {
        // The detach request travels over the connection, so it comes before the disconnect.
        DropSharedMemory();
        if (conn)
            xcb_disconnect(conn);
    }
    void DropSharedMemory() {
        if (!shared)
            return;
        // xcb only queues the request; the flush sends it, so the server lets go of its side too.
        xcb_shm_detach(conn, segment);
        xcb_flush(conn);
        shmdt(shared);
        shared = nullptr;
        sharedSize = 0;
    }
    bool Open();
    bool AttachSharedMemory(size_t bytes);
    Rect ScreenRect() const;
    bool ReadStrips(const Rect& area, const std::vector<int>& cols, const std::vector<int>& rows,
                    std::vector<uint32_t>& pixels);

private:
    uint32_t Decode(uint32_t raw) const;
};

namespace {

// Counts the zero bits below the mask: 0x00ff0000 gives 16. A zero mask gives 0 instead of looping
// for ever.
int ShiftOf(uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales a channel of any width to 0-255. For the 10-bit mask 0x3ff00000 a value of 512 becomes
// 512 * 255 / 1023 = 127; 8-bit channels pass unchanged.
uint32_t Channel(uint32_t raw, uint32_t mask) {
    if (!mask)
        return 0;
    const uint32_t value = (raw & mask) >> ShiftOf(mask);
    const uint32_t max = mask >> ShiftOf(mask);
    return max == 255 ? value : value * 255 / max;
}

} // namespace

bool ScreenSampler::Connection::Open() {
    int screenNumber = 0;
    conn = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, so the error check is what counts. The
    // destructor releases that object too.
    if (!conn || xcb_connection_has_error(conn))
        return false;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    // The display string may name a screen other than the first; this steps to it.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return false;
    root = it.data->root;
    // Depth and storage size differ: a root of depth 24 is commonly stored in 32 bits per pixel,
    // and only that storage size is accepted.
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(conn)); f.rem;
         xcb_format_next(&f))
        if (f.data->depth == it.data->root_depth)
            fourBytes = f.data->bits_per_pixel == 32;
    // The visuals are grouped by depth, so the root's is searched for by id through all of them.
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(it.data); d.rem;
         xcb_depth_next(&d))
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
             xcb_visualtype_next(&v))
            if (v.data->visual_id == it.data->root_visual) {
                masks[0] = v.data->red_mask;
                masks[1] = v.data->green_mask;
                masks[2] = v.data->blue_mask;
            }
    return fourBytes && masks[0] && masks[1] && masks[2];
}

// A false result is no failure of the sampler: `shared` stays null and ReadStrips uses ordinary
// image replies.
bool ScreenSampler::Connection::AttachSharedMemory(size_t bytes) {
    DropSharedMemory();
    // The extension data is cached by xcb and must not be freed.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn, &xcb_shm_id);
    if (!ext || !ext->present)
        return false;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return false;
    void* at = shmat(id, nullptr, 0);
    // shmat reports failure as -1, not as null.
    if (at == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    segment = xcb_generate_id(conn);
    // A remote server cannot attach our memory; the checked request says so.
    xcb_generic_error_t* error = xcb_request_check(
        conn, xcb_shm_attach_checked(conn, segment, static_cast<uint32_t>(id), 0));
    // Done only after the server has answered the attach, as some systems refuse to attach a
    // segment already marked for removal. From here on even a crash leaves no segment behind.
    shmctl(id, IPC_RMID, nullptr); // freed once both sides detach
    if (error) {
        std::free(error);
        shmdt(at);
        return false;
    }
    shared = static_cast<uint8_t*>(at);
    sharedSize = bytes;
    return true;
}

// Asked anew in each pass, so a resized screen is followed. A failed query leaves a size of 0,
// which gives an empty grid and skips the pass.
Rect ScreenSampler::Connection::ScreenRect() const {
    Rect r;
    xcb_get_geometry_reply_t* g =
        xcb_get_geometry_reply(conn, xcb_get_geometry(conn, root), nullptr);
    if (g) {
        r.width = g->width;
        r.height = g->height;
        std::free(g);
    }
    return r;
}

uint32_t ScreenSampler::Connection::Decode(uint32_t raw) const {
    return Channel(raw, masks[0]) << 16 | Channel(raw, masks[1]) << 8 | Channel(raw, masks[2]);
}

// One strip per grid row, from the first to the last grid column; all
// requests go out before the first reply is read, so a pass is one round trip.
bool ScreenSampler::Connection::ReadStrips(const Rect& area, const std::vector<int>& cols,
                                           const std::vector<int>& rows,
                                           std::vector<uint32_t>& pixels) {
    // `cols` and `rows` must not be empty; Loop checks both before calling.
    const int x0 = area.x + cols.front();
    const int width = cols.back() - cols.front() + 1;
    // Columns 192 to 1727 make a strip of 1536 pixels, or 6144 bytes; 17 rows then need 104,448
    // bytes, with strip 3 starting at 18,432.
    const size_t stripBytes = static_cast<size_t>(width) * 4;
    const size_t need = stripBytes * rows.size();
    // The screen may have grown since the segment was sized; a pass that no longer fits goes over
    // the socket.
    const bool useShared = shared && need <= sharedSize;
    std::vector<unsigned> cookies;
    cookies.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto x = static_cast<int16_t>(x0);
        const auto y = static_cast<int16_t>(area.y + rows[i]);
        const auto w = static_cast<uint16_t>(width);
        // Each strip gets its own offset in the segment, so none overwrites another while all are
        // pending. Both cookie types hold just a sequence number, so one vector serves either
        // path.
        cookies.push_back(
            useShared
                ? xcb_shm_get_image(conn, root, x, y, w, 1, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment,
                                    static_cast<uint32_t>(i * stripBytes))
                      .sequence
                : xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, w, 1, ~0u).sequence);
    }
    // The replies come in order: taking the last one first waits once for all
    // of them, where taking them in order could wake the thread once per strip.
    std::vector<void*> replies(rows.size(), nullptr);
    for (size_t n = rows.size(); n-- > 0;) {
        // For four rows n runs 3, 2, 1, 0 and i runs 3, 0, 1, 2: the last reply first, then the
        // rest in order.
        const size_t i = n == rows.size() - 1 ? n : rows.size() - 2 - n;
        replies[i] = useShared ? static_cast<void*>(xcb_shm_get_image_reply(
                                     conn, xcb_shm_get_image_cookie_t{cookies[i]}, nullptr))
                               : static_cast<void*>(xcb_get_image_reply(
                                     conn, xcb_get_image_cookie_t{cookies[i]}, nullptr));
    }
    bool ok = true;
    for (size_t i = 0; i < rows.size(); ++i) {
        const uint8_t* strip = nullptr;
        void* reply = replies[i];
        if (useShared) {
            // With shared memory the pixels are already in the segment; the reply only says
            // whether the request succeeded.
            strip = shared + i * stripBytes;
        } else if (auto* r = static_cast<xcb_get_image_reply_t*>(reply);
                   r && static_cast<size_t>(xcb_get_image_data_length(r)) >= stripBytes) {
            strip = xcb_get_image_data(r);
        }
        // One failed strip spoils the pass, but the loop goes on so that the remaining replies are
        // freed. Loop then discards the pixels gathered so far.
        if (!reply || !strip) {
            ok = false;
        } else {
            for (int c : cols) {
                uint32_t raw;
                // The strip begins at the first grid column, hence the subtraction. memcpy reads
                // the four bytes without relying on alignment.
                std::memcpy(&raw, strip + static_cast<size_t>(c - cols.front()) * 4, 4);
                pixels.push_back(Decode(raw));
            }
        }
        std::free(reply);
    }
    return ok;
}

struct ScreenSampler::State {
    ColoursFn onColours;
    std::unique_ptr<Connection> x;
    std::jthread thread;
    mutable std::mutex mutex;
    // The _any variant is the one that can wait on a stop token.
    std::condition_variable_any wake;
    Rect area; // guarded by mutex
    std::atomic<bool> shared{false};
    bool reportedOff = false;

    void Loop(std::stop_token stop);
    Rect Clip(const Rect& screen) const;
};

// No area, or one without width or height, means the whole screen. On a 1920 pixel wide screen, an
// area at x 1800 with width 400 is cut to 120; one starting past the right edge gets width 0 and
// is not sampled.
Rect ScreenSampler::State::Clip(const Rect& screen) const {
    std::lock_guard lock(mutex);
    if (area.width <= 0 || area.height <= 0)
        return screen;
    Rect r;
    r.x = std::clamp(area.x, 0, screen.width);
    r.y = std::clamp(area.y, 0, screen.height);
    r.width = std::min(area.width, screen.width - r.x);
    r.height = std::min(area.height, screen.height - r.y);
    return r;
}

void ScreenSampler::State::Loop(std::stop_token stop) {
    std::vector<uint32_t> pixels;
    while (!stop.stop_requested()) {
        const Rect area = Clip(x->ScreenRect());
        const std::vector<int> cols = GridOffsets(area.width);
        const std::vector<int> rows = GridOffsets(area.height);
        pixels.clear();
        if (!cols.empty() && !rows.empty()) {
            // The callback runs without the mutex, so it may call SetArea.
            if (x->ReadStrips(area, cols, rows, pixels))
                onColours(ColourStatistics(pixels));
        }
        // xcb connection errors are permanent. The thread ends but stays joinable until the next
        // Stop or Start.
        if (xcb_connection_has_error(x->conn))
            return; // the server went away; nothing more to sample
        std::unique_lock lock(mutex);
        // The predicate is never true, so this sleeps the full interval unless a stop wakes it.
        // The lock is released meanwhile, so SetArea does not have to wait.
        wake.wait_for(lock, stop, kPassInterval, [] { return false; });
    }
}

ScreenSampler::ScreenSampler(ColoursFn onColours) : m_state(std::make_unique<State>()) {
    m_state->onColours = std::move(onColours);
}

ScreenSampler::~ScreenSampler() {
    Stop();
}

bool ScreenSampler::Start() {
    if (Running())
        return true;
    // Joins a thread that ended on a lost connection and drops that connection before a new one is
    // made.
    Stop();
    auto x = std::make_unique<Connection>();
    if (!x->Open()) {
        // Logged once per sampler, however often Start is tried again.
        if (!m_state->reportedOff)
            DebugOut::Line("screen sampler: no X screen to read; screen colours are off");
        m_state->reportedOff = true;
        return false;
    }
    // Room for every strip of a pass over the widest screen the server allows.
    const Rect screen = x->ScreenRect();
    const size_t rows = GridOffsets(screen.height).size();
    // With 17 rows on a 1920 pixel wide screen this is 17 * 1920 * 4 + 4096 = 134,656 bytes.
    // Counting at least one row keeps room for a strip even if the grid is empty.
    m_state->shared = x->AttachSharedMemory(std::max<size_t>(1, rows) * screen.width * 4 + 4096);
    m_state->x = std::move(x);
    // The connection is in place before the thread starts, as Loop uses it at once.
    m_state->thread = std::jthread([state = m_state.get()](std::stop_token st) {
        NameThisThread("kx screen");
        state->Loop(st);
    });
    return true;
}

// The order matters: the thread uses the connection until it is joined. Must not be called from
// the colours callback, which runs on that thread.
void ScreenSampler::Stop() {
    if (m_state->thread.joinable()) {
        m_state->thread.request_stop();
        m_state->thread.join();
    }
    m_state->thread = {};
    m_state->x.reset();
}

bool ScreenSampler::Running() const {
    // A thread that has returned still counts as joinable, so the connection's error state is what
    // reveals a sampler that stopped by itself.
    return m_state->thread.joinable() && m_state->x && !xcb_connection_has_error(m_state->x->conn);
}

// Takes effect with the next pass; a width or height of 0 or less goes back to the whole screen.
void ScreenSampler::SetArea(int x, int y, int width, int height) {
    std::lock_guard lock(m_state->mutex);
    m_state->area = Rect{x, y, width, height};
}

bool ScreenSampler::UsesSharedMemory() const {
    // Tells whether the last attach worked; a single pass may still use the socket, and the value
    // remains after Stop.
    return m_state->shared;
}

} // namespace kx::audio
