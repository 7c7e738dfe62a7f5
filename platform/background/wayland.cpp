// The background on Wayland: on each output a surface of the layer shell's
// background layer, anchored to every edge and taking no input, filled from
// two shared-memory buffers. A frame is drawn into a buffer the compositor
// has released and committed once the compositor asked for the next frame
// (frame callbacks), so that an output that shows nothing new, or is hidden,
// costs nothing; what a buffer missed meanwhile is drawn into it when it is
// next used. The same connection code watches the outputs for a supervisor.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <wayland-client.h>

#include "layer_shell-client.h"
#include "platform/backend.h"
#include "platform/background/internal.h"
#include "platform/quoted.h"

namespace background {
namespace {

// Past this many rectangles kept for a buffer, it is drawn whole instead.
constexpr std::size_t MaxPendingRects = 2048;
// Past this many rectangles painted for a commit, the compositor is told of
// their extent instead: one request, not hundreds, for a frame's scattered
// points (compositors join many rectangles into their extent anyway).
constexpr std::size_t MaxDamageRects = 16;

// libwayland's own messages ("Error sending request: Broken pipe") are not
// shown: the program says in its own words what went wrong.
void QuietLog(const char*, va_list) {}

struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    std::size_t size = 0;
    bool busy = false;               // the compositor holds it
    bool whole = true;               // to be drawn whole at its next use
    std::vector<ScreenRect> pending; // what it lacks otherwise
};

struct Output {
    std::uint32_t global = 0;
    wl_output* output = nullptr;
    std::uint32_t version = 0;
    std::string name; // the compositor's name for it (wl_output 4), or empty
    std::int32_t scale = 1;
    bool done = false; // its first description is complete
    bool removed = false;
    // The background surface.
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    bool closed = false;       // the compositor took the surface away
    bool configured = false;   // a size has come
    bool resized = false;      // a new size waits for its first buffer
    int width = 0, height = 0; // the buffers' pixels
    wl_callback* frame = nullptr;
    Buffer buffers[2];
    ScaleMap map;

    std::string Id() const { return name.empty() ? "wl_output-" + std::to_string(global) : name; }
};

void FreeBuffer(Buffer& buffer) {
    if (buffer.buffer) wl_buffer_destroy(buffer.buffer);
    if (buffer.pixels) munmap(buffer.pixels, buffer.size);
    buffer = Buffer{};
}

void OnBufferRelease(void* data, wl_buffer*) {
    static_cast<Buffer*>(data)->busy = false;
}
const wl_buffer_listener BufferListener = {OnBufferRelease};

// The connection and its globals: the compositor, shared memory, the layer
// shell and the outputs.
class WaylandDisplay {
  public:
    virtual ~WaylandDisplay() {
        if (!display_) return;
        for (auto& output : outputs_)
            DropOutput(*output);
        // The globals' objects are ours to free: disconnecting does not.
        // (The layer shell of version 1 has no destructor request.)
        if (shell_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(shell_));
        if (shm_) wl_shm_destroy(shm_);
        if (compositor_) wl_compositor_destroy(compositor_);
        if (registry_) wl_registry_destroy(registry_);
        wl_display_disconnect(display_);
    }

    bool Connect(std::string& failure) {
        wl_log_set_handler_client(QuietLog);
        display_ = wl_display_connect(nullptr);
        if (!display_) {
            const char* name = std::getenv("WAYLAND_DISPLAY");
            failure = "cannot connect to the Wayland display " + Quoted(name ? name : "") + " (" +
                      std::strerror(errno) + ")";
            return false;
        }
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &RegistryListener, this);
        // The globals, then what each output says of itself.
        if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
            failure = "the Wayland display broke the connection";
            return false;
        }
        return true;
    }
    bool HasLayerShell() const { return shell_ != nullptr; }
    int Descriptor() const { return wl_display_get_fd(display_); }

    // Takes whatever has arrived, without waiting; false once the
    // connection is lost.
    bool Dispatch() {
        while (wl_display_prepare_read(display_) != 0)
            if (wl_display_dispatch_pending(display_) < 0) return false;
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display_);
            return false;
        }
        pollfd ready = {wl_display_get_fd(display_), POLLIN, 0};
        if (poll(&ready, 1, 0) > 0) {
            if (wl_display_read_events(display_) < 0) return false;
        } else {
            wl_display_cancel_read(display_);
        }
        return wl_display_dispatch_pending(display_) >= 0 && wl_display_get_error(display_) == 0;
    }

    // Lets go of the connection without a word on it (a child after fork).
    void Abandon() {
        if (display_) close(wl_display_get_fd(display_));
        display_ = nullptr;
    }

  protected:
    // Frees what the program made for an output (its surface, buffers).
    virtual void DropSurface(Output&) {}

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    std::uint32_t compositorVersion_ = 0;
    wl_shm* shm_ = nullptr;
    zwlr_layer_shell_v1* shell_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;

    // Outputs removed since the last look are forgotten.
    void ForgetRemoved() {
        for (auto& output : outputs_)
            if (output->removed) DropOutput(*output);
        std::erase_if(outputs_, [](const auto& output) { return output->removed; });
    }

  private:
    void DropOutput(Output& output) {
        DropSurface(output);
        if (!output.output) return;
        if (output.version >= 3)
            wl_output_release(output.output);
        else
            wl_output_destroy(output.output);
        output.output = nullptr;
    }

    static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t version) {
        auto* self = static_cast<WaylandDisplay*>(data);
        if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
            self->compositorVersion_ = std::min<std::uint32_t>(version, 4);
            self->compositor_ = static_cast<wl_compositor*>(wl_registry_bind(
                registry, name, &wl_compositor_interface, self->compositorVersion_));
        } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
            self->shm_ =
                static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
            self->shell_ = static_cast<zwlr_layer_shell_v1*>(
                wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
        } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
            auto output = std::make_unique<Output>();
            output->global = name;
            output->version = std::min<std::uint32_t>(version, 4);
            output->output = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, output->version));
            wl_output_add_listener(output->output, &OutputListener, output.get());
            self->outputs_.push_back(std::move(output));
        }
    }
    static void OnGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
        for (auto& output : static_cast<WaylandDisplay*>(data)->outputs_)
            if (output->global == name) output->removed = true;
    }
    static constexpr wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};

    static void OnGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t,
                           std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {}
    static void OnMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {
    }
    static void OnDone(void* data, wl_output*) { static_cast<Output*>(data)->done = true; }
    static void OnScale(void* data, wl_output*, std::int32_t factor) {
        static_cast<Output*>(data)->scale = factor > 0 ? factor : 1;
    }
    static void OnName(void* data, wl_output*, const char* name) {
        static_cast<Output*>(data)->name = name;
    }
    static void OnDescription(void*, wl_output*, const char*) {}
    static constexpr wl_output_listener OutputListener = {OnGeometry, OnMode, OnDone,
                                                          OnScale,    OnName, OnDescription};
};

// The background's surfaces on the outputs.
class WaylandSurfaces final : public BackgroundConnection, WaylandDisplay {
  public:
    ~WaylandSurfaces() override {
        for (auto& output : outputs_)
            DropSurface(*output);
    }

    bool Open(const std::string& monitor, std::string& failure) override {
        monitor_ = monitor;
        if (!Connect(failure)) return false;
        if (!compositor_ || !shm_) {
            failure = "the Wayland display offers no compositor or shared memory";
            return false;
        }
        if (!shell_) {
            failure = "the Wayland compositor has no layer shell (zwlr_layer_shell_v1)";
            return false;
        }
        FollowOutputs();
        return true;
    }

    bool Pump() override {
        if (!Dispatch()) return false;
        FollowOutputs();
        return true;
    }

    bool MonitorGone() const override { return !monitor_.empty() && !found_; }

    bool Present(const ScreenChanges& changes, std::string& failure) override {
        for (auto& output : outputs_) {
            if (!output->surface || !output->configured) continue;
            Keep(*output, changes);
            if (!Show(*output, failure)) return false;
        }
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) return true; // Pump will tell
        return true;
    }

    std::int64_t RefreshPeriod() const override { return 1'000'000'000 / 60; }

  private:
    std::string monitor_;
    bool found_ = false;               // the one output asked for is there
    std::vector<PictureRect> painted_; // a commit's, kept from one to the next

    bool Wanted(const Output& output) const { return monitor_.empty() || output.Id() == monitor_; }

    // Surfaces for the outputs that came; those of outputs gone are freed.
    void FollowOutputs() {
        ForgetRemoved();
        found_ = false;
        for (auto& output : outputs_) {
            if (!output->done || !Wanted(*output)) continue;
            if (output->closed) {
                DropSurface(*output);
                continue;
            }
            found_ = true;
            if (!output->surface) CreateSurface(*output);
        }
    }

    void CreateSurface(Output& output) {
        output.surface = wl_compositor_create_surface(compositor_);
        wl_region* nothing = wl_compositor_create_region(compositor_);
        wl_surface_set_input_region(output.surface, nothing); // clicks go through
        wl_region_destroy(nothing);
        output.layer = zwlr_layer_shell_v1_get_layer_surface(shell_, output.surface, output.output,
                                                             ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
                                                             "scatter-background");
        zwlr_layer_surface_v1_add_listener(output.layer, &LayerListener, &output);
        zwlr_layer_surface_v1_set_anchor(output.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                           ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                           ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                           ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // The whole output, under panels too.
        zwlr_layer_surface_v1_set_exclusive_zone(output.layer, -1);
        zwlr_layer_surface_v1_set_size(output.layer, 0, 0);
        wl_surface_commit(output.surface);
    }

    void DropSurface(Output& output) override {
        if (output.frame) wl_callback_destroy(output.frame);
        output.frame = nullptr;
        for (Buffer& buffer : output.buffers)
            FreeBuffer(buffer);
        if (output.layer) zwlr_layer_surface_v1_destroy(output.layer);
        if (output.surface) wl_surface_destroy(output.surface);
        output.layer = nullptr;
        output.surface = nullptr;
        output.configured = false;
    }

    // The frame's changes kept for each buffer of `output`.
    static void Keep(Output& output, const ScreenChanges& changes) {
        for (Buffer& buffer : output.buffers) {
            if (buffer.whole) continue;
            if (changes.whole || buffer.pending.size() + changes.rects.size() > MaxPendingRects) {
                buffer.whole = true;
                buffer.pending.clear();
            } else {
                buffer.pending.insert(buffer.pending.end(), changes.rects.begin(),
                                      changes.rects.end());
            }
        }
    }

    bool MakeBuffer(Output& output, Buffer& buffer, std::string& failure) {
        const int stride = output.width * 4;
        buffer.size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(output.height);
        const int fd = memfd_create("scatter-background", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(buffer.size)) != 0) {
            failure = std::string("no memory for the picture (") + std::strerror(errno) + ")";
            if (fd >= 0) close(fd);
            return false;
        }
        void* pixels = mmap(nullptr, buffer.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pixels == MAP_FAILED) {
            failure = std::string("no memory for the picture (") + std::strerror(errno) + ")";
            close(fd);
            return false;
        }
        // The memory starts zero: black, the bars around the picture.
        buffer.pixels = static_cast<std::uint32_t*>(pixels);
        wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(buffer.size));
        buffer.buffer = wl_shm_pool_create_buffer(pool, 0, output.width, output.height, stride,
                                                  WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        close(fd);
        wl_buffer_add_listener(buffer.buffer, &BufferListener, &buffer);
        return true;
    }

    // Tells the compositor what the commit changes: `painted` (rectangles of
    // the picture), or their extent when they are many.
    void Damage(Output& output, const std::vector<PictureRect>& painted) {
        if (painted.size() <= MaxDamageRects) {
            for (const PictureRect& rect : painted)
                DamageRect(output, rect);
            return;
        }
        int left = output.map.width, top = output.map.height, right = 0, bottom = 0;
        for (const PictureRect& rect : painted) {
            if (rect.width <= 0 || rect.height <= 0) continue;
            left = std::min(left, rect.x);
            top = std::min(top, rect.y);
            right = std::max(right, rect.x + rect.width);
            bottom = std::max(bottom, rect.y + rect.height);
        }
        if (left < right && top < bottom)
            DamageRect(output, PictureRect{left, top, right - left, bottom - top});
    }

    void DamageRect(Output& output, const PictureRect& rect) {
        if (rect.width <= 0 || rect.height <= 0) return;
        const int x = output.map.left + rect.x, y = output.map.top + rect.y;
        if (compositorVersion_ >= 4) {
            wl_surface_damage_buffer(output.surface, x, y, rect.width, rect.height);
        } else {
            const int s = output.scale;
            wl_surface_damage(output.surface, x / s, y / s, (rect.width + s - 1) / s + 1,
                              (rect.height + s - 1) / s + 1);
        }
    }

    // Draws and commits the next frame of `output` when it may take one.
    bool Show(Output& output, std::string& failure) {
        if (output.frame && !output.resized) return true; // not asked for yet
        // A free buffer, one made already before a new one.
        Buffer* buffer = nullptr;
        for (Buffer& candidate : output.buffers)
            if (!candidate.busy && (!buffer || (!buffer->buffer && candidate.buffer)))
                buffer = &candidate;
        if (!buffer) return true;
        const int screenWidth = TheScreen.adapter->maxX + 1;
        const int screenHeight = TheScreen.adapter->maxY + 1;
        if (output.map.windowWidth != output.width || output.map.windowHeight != output.height ||
            output.map.screenWidth != screenWidth || output.map.screenHeight != screenHeight)
            output.map = BuildScaleMap(screenWidth, screenHeight, output.width, output.height);
        if (!buffer->whole && buffer->pending.empty() && !output.resized) return true;
        if (!buffer->buffer && !MakeBuffer(output, *buffer, failure)) return false;
        const PixelTarget target{buffer->pixels + std::ptrdiff_t{output.map.top} * output.width +
                                     output.map.left,
                                 output.width};
        // The screen's palette is 0x00RRGGBB, which is XRGB8888.
        const std::uint32_t* colours = TheScreen.palette;
        painted_.clear();
        if (buffer->whole) {
            painted_.push_back(PaintWhole(target, output.map, colours));
        } else {
            for (const ScreenRect& rect : buffer->pending)
                painted_.push_back(PaintRect(target, output.map, colours, rect));
        }
        Damage(output, painted_);
        buffer->whole = false;
        buffer->pending.clear();
        if (output.resized) {
            // A new buffer's bars, black already, are shown once whole.
            if (compositorVersion_ >= 4)
                wl_surface_damage_buffer(output.surface, 0, 0, output.width, output.height);
            else
                wl_surface_damage(output.surface, 0, 0, output.width, output.height);
        }
        if (compositorVersion_ >= 3) wl_surface_set_buffer_scale(output.surface, output.scale);
        wl_surface_attach(output.surface, buffer->buffer, 0, 0);
        if (output.frame) wl_callback_destroy(output.frame);
        output.frame = wl_surface_frame(output.surface);
        wl_callback_add_listener(output.frame, &FrameListener, &output);
        wl_surface_commit(output.surface);
        buffer->busy = true;
        output.resized = false;
        return true;
    }

    static void OnFrameDone(void* data, wl_callback* callback, std::uint32_t) {
        auto* output = static_cast<Output*>(data);
        wl_callback_destroy(callback);
        if (output->frame == callback) output->frame = nullptr;
    }
    static constexpr wl_callback_listener FrameListener = {OnFrameDone};

    static void OnConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                            std::uint32_t width, std::uint32_t height) {
        auto* output = static_cast<Output*>(data);
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        if (width == 0 || height == 0) return; // nothing to draw at
        const int pixelsWide = static_cast<int>(width) * output->scale;
        const int pixelsHigh = static_cast<int>(height) * output->scale;
        if (!output->configured || pixelsWide != output->width || pixelsHigh != output->height) {
            for (Buffer& buffer : output->buffers)
                FreeBuffer(buffer);
            output->width = pixelsWide;
            output->height = pixelsHigh;
        }
        output->configured = true;
        output->resized = true; // the configure is answered by a commit
    }
    static void OnClosed(void* data, zwlr_layer_surface_v1*) {
        static_cast<Output*>(data)->closed = true;
    }
    static constexpr zwlr_layer_surface_v1_listener LayerListener = {OnConfigure, OnClosed};
};

// The supervisor's view: the outputs there are.
class WaylandWatch final : public MonitorWatch, WaylandDisplay {
  public:
    bool Start(WatchFailure& failure) {
        if (!Connect(failure.reason)) return false;
        if (!HasLayerShell()) {
            failure = {"the Wayland compositor has no layer shell (zwlr_layer_shell_v1), so it "
                       "cannot show a background drawn by another program",
                       BackgroundUnsupportedCode};
            return false;
        }
        return true;
    }
    int Descriptor() const override { return WaylandDisplay::Descriptor(); }
    bool Update(std::vector<Monitor>& monitors) override {
        if (!Dispatch()) return false;
        ForgetRemoved();
        monitors.clear();
        for (const auto& output : outputs_)
            if (output->done) monitors.push_back(Monitor{output->Id(), output->Id()});
        return true;
    }
    void Abandon() override { WaylandDisplay::Abandon(); }
};

} // namespace

std::unique_ptr<BackgroundConnection> WaylandBackground() {
    return std::make_unique<WaylandSurfaces>();
}

std::unique_ptr<MonitorWatch> WatchWaylandMonitors(WatchFailure& failure) {
    auto watch = std::make_unique<WaylandWatch>();
    if (!watch->Start(failure)) return nullptr;
    return watch;
}

} // namespace background
