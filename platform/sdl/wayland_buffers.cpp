/*
 * Draws frames into two shared-memory buffers and hands them to the compositor by turns, as it
 * releases them. Start finds the shared-memory service, and Begin picks a buffer the compositor
 * does not hold, making both anew when the size differs. The caller draws into it and then calls
 * Show, which commits it and notes for the other buffer what it now lacks. All of this works on
 * the one state in Way, and releases arrive only when its queue is dispatched.
 */
#include "platform/sdl/internal.h"

#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstring>

namespace sdl {

namespace {

// More missed rectangles than this: draw whole. A frame's changes come as
// up to some thousand small rectangles (single changed pixels, scaled).
constexpr std::size_t MissedLimit = 4096;

struct Buffer {
    wl_buffer* buffer = nullptr;
    SDL_Surface* surface = nullptr; // over the shared memory
    bool held = false;              // attached and not yet released by the compositor
    // Starts true because fresh memory holds no earlier frame. While it is true, `missed` stays
    // empty, since a full draw covers everything.
    bool whole = true;
    std::vector<SDL_Rect> missed;
};

// The display and the surface belong to SDL and are only borrowed; the other objects are made here
// and released by WaylandBuffersStop.
struct Wayland {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    wl_event_queue* queue = nullptr; // ours, apart from SDL's
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    wl_shm_pool* pool = nullptr;
    void* memory = nullptr;
    std::size_t size = 0;
    int width = 0, height = 0;
    Buffer buffers[2];
    Buffer* drawing = nullptr;
};
Wayland Way;

void OnGlobal(void*, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t) {
    if (std::strcmp(interface, wl_shm_interface.name) == 0 && !Way.shm)
        Way.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}
// Must exist although it does nothing: libwayland aborts on an event whose handler is null.
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};

// `data` is the slot in Way.buffers given to wl_buffer_add_listener; Way is static, so that
// address stays good when the slot is refilled.
void OnRelease(void* data, wl_buffer*) {
    static_cast<Buffer*>(data)->held = false;
}
const wl_buffer_listener BufferListener = {OnRelease};

void FreeBuffers() {
    for (Buffer& b : Way.buffers) {
        // The surface only points into the mapping, so it goes before munmap, and freeing it
        // leaves the pixels alone. SDL accepts a null surface here, so half-made buffers can be
        // freed too.
        SDL_FreeSurface(b.surface);
        if (b.buffer) wl_buffer_destroy(b.buffer);
        b = Buffer{};
    }
    if (Way.pool) wl_shm_pool_destroy(Way.pool);
    if (Way.memory) munmap(Way.memory, Way.size);
    Way.pool = nullptr;
    Way.memory = nullptr;
    Way.size = 0;
    // No real frame is 0 x 0, so after a failed MakeBuffers the next Begin tries again.
    Way.width = Way.height = 0;
    Way.drawing = nullptr;
}

// Two buffers of width x height in one shared-memory pool.
bool MakeBuffers(int width, int height, std::string& error) {
    FreeBuffers();
    // Four bytes a pixel, rows without padding: 800 x 600 gives a pitch of 3200, 1,920,000 bytes a
    // buffer and a pool of 3,840,000, with the second buffer at offset 1,920,000.
    const std::size_t pitch = static_cast<std::size_t>(width) * 4;
    const std::size_t one = pitch * static_cast<std::size_t>(height);
    const int fd = memfd_create("scatter-window", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(2 * one)) != 0) {
        error = std::string("no shared memory for the window: ") + std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    void* memory = mmap(nullptr, 2 * one, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        error = std::string("no memory for the window's pixels: ") + std::strerror(errno);
        close(fd);
        return false;
    }
    // Stored before anything further can fail, so that FreeBuffers can unmap it.
    Way.memory = memory;
    Way.size = 2 * one;
    Way.pool = wl_shm_create_pool(Way.shm, fd, static_cast<std::int32_t>(2 * one));
    close(fd); // the compositor has its own copy of the descriptor
    for (int i = 0; i < 2; ++i) {
        Buffer& b = Way.buffers[i];
        b.buffer =
            wl_shm_pool_create_buffer(Way.pool, static_cast<std::int32_t>(one) * i, width, height,
                                      static_cast<std::int32_t>(pitch), WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(b.buffer, &BufferListener, &b);
        b.surface = SDL_CreateRGBSurfaceWithFormatFrom(
            static_cast<char*>(memory) + one * static_cast<std::size_t>(i), width, height, 32,
            static_cast<int>(pitch), SDL_PIXELFORMAT_XRGB8888);
        if (!b.surface) {
            error = std::string("no surface for the window's pixels: ") + SDL_GetError();
            FreeBuffers();
            return false;
        }
    }
    Way.width = width;
    Way.height = height;
    return true;
}

} // namespace

bool WaylandBuffersStart(SDL_Window* window, std::string& error) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) {
        error = "not a Wayland window";
        return false;
    }
    Way.display = info.info.wl.display;
    Way.surface = info.info.wl.surface;
    // Our objects answer on a queue of our own, so that SDL's event handling
    // and ours never see each other's events.
    Way.queue = wl_display_create_queue(Way.display);
    // The queue is set on a wrapper, which leaves SDL's own display proxy on its queue. New
    // objects inherit the queue of the one that made them: registry, shm, pool and buffers all end
    // up on ours.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(Way.display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), Way.queue);
    Way.registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(Way.registry, &RegistryListener, nullptr);
    // OnGlobal runs inside this round trip, so Way.shm is set by its end if the compositor
    // announced it.
    if (wl_display_roundtrip_queue(Way.display, Way.queue) < 0 || !Way.shm) {
        error = "the compositor offers no shared memory buffers";
        WaylandBuffersStop();
        return false;
    }
    return true;
}

bool WaylandBuffersActive() {
    return Way.shm != nullptr;
}

void WaylandBuffersPoll() {
    if (!Way.queue) return;
    // SDL reads the connection when it pumps its events; what it read for
    // our queue waits there. Reading more here would race with it.
    wl_display_dispatch_queue_pending(Way.display, Way.queue);
}

SDL_Surface* WaylandBuffersBegin(int width, int height, std::vector<SDL_Rect>& missed, bool& whole,
                                 std::string& error) {
    WaylandBuffersPoll();
    if ((width != Way.width || height != Way.height) && !MakeBuffers(width, height, error))
        return nullptr;
    Way.drawing = nullptr;
    // The first free slot wins: if buffer 0 is released before every frame, it is used each time
    // while buffer 1 gathers missed rectangles.
    for (Buffer& b : Way.buffers)
        if (!b.held) {
            Way.drawing = &b;
            break;
        }
    if (!Way.drawing) return nullptr;
    whole = Way.drawing->whole;
    // The list moves to the caller; from here on only the caller knows what this buffer lacks.
    missed.swap(Way.drawing->missed);
    Way.drawing->missed.clear();
    return Way.drawing->surface;
}

void WaylandBuffersShow(const std::vector<SDL_Rect>& damage, const std::vector<SDL_Rect>& changed,
                        bool whole) {
    Buffer* shown = Way.drawing;
    if (!shown) return;
    shown->whole = false;
    shown->held = true;
    for (Buffer& other : Way.buffers) {
        if (&other == shown || other.whole) continue;
        // With 4000 rectangles missed and 100 new ones, 4100 exceeds the limit and the list gives
        // way to a full draw; exactly 4096 is still kept.
        if (whole || other.missed.size() + changed.size() > MissedLimit) {
            other.whole = true;
            other.missed.clear();
        } else {
            other.missed.insert(other.missed.end(), changed.begin(), changed.end());
        }
    }
    wl_surface_attach(Way.surface, shown->buffer, 0, 0);
    // Damage in buffer coordinates came with version 4; before it, in the
    // surface's, which are the same at a buffer scale of 1.
    const bool bufferDamage = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(Way.surface)) >= 4;
    for (const SDL_Rect& r : damage)
        if (bufferDamage)
            wl_surface_damage_buffer(Way.surface, r.x, r.y, r.w, r.h);
        else
            wl_surface_damage(Way.surface, r.x, r.y, r.w, r.h);
    // Attach and damage take effect together at the commit; the flush sends them now instead of
    // leaving them in the client's buffer.
    wl_surface_commit(Way.surface);
    wl_display_flush(Way.display);
    Way.drawing = nullptr;
}

// Must run before SDL destroys the window, whose surface is in use here. The queue goes last,
// after the objects attached to it. Calling this without a start, or twice, does nothing, as the
// members are then null.
void WaylandBuffersStop() {
    FreeBuffers();
    if (Way.shm) wl_shm_destroy(Way.shm);
    if (Way.registry) wl_registry_destroy(Way.registry);
    if (Way.queue) wl_event_queue_destroy(Way.queue);
    Way = Wayland{};
}

} // namespace sdl
