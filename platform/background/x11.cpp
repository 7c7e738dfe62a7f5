// The background on X11: the root window, with one letterboxed picture in
// each monitor's rectangle of RandR's monitor list (the whole screen as one
// monitor where the server has no such list). Each monitor's picture is kept
// in an image of our own, from which the changed rectangles, and whatever
// the server says was exposed, are put on the root. The list is read again
// when RandR says the screen changed, and every few seconds, so that
// monitors added, removed or moved are followed. The same connection code
// watches the monitors for a supervisor.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/background/internal.h"
#include "platform/quoted.h"

namespace background {
namespace {

// Frames between two readings of the monitor list without an event saying
// it changed (at 20 frames a second, about two seconds).
constexpr int FramesBetweenListReads = 40;

// One monitor's rectangle in the root window's coordinates. The id is what Follow compares with
// the monitor asked for, and what a supervisor is given.
struct Area {
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;
};

// What ends the process when the connection breaks: Xlib's handler must
// not return.
void (*OnLost)() = nullptr;
int OnIoError(Display*) {
    // EndBackgroundLost ends the process itself; the exit below covers a hook that is unset or
    // returns.
    if (OnLost) OnLost();
    _exit(BackgroundLostCode);
}

// The connection and the monitor list.
class X11Display {
  public:
    virtual ~X11Display() = default;

    // Both callers set OnLost first, since the handler installed here may need it during any later
    // Xlib call.
    bool Connect(std::string& failure) {
        display_ = XOpenDisplay(nullptr);
        if (!display_) {
            const char* name = std::getenv("DISPLAY");
            failure = "cannot connect to the X11 display " + Quoted(name ? name : "");
            return false;
        }
        XSetIOErrorHandler(OnIoError);
        root_ = DefaultRootWindow(display_);
        int error = 0, major = 0, minor = 0;
        // The monitor list came with RandR 1.5, so 1.4 leaves this false while 1.5 and 2.0 make it
        // true. The version is asked for only when the extension is there, and randrEvent_
        // receives the number of its first event.
        monitorList_ = XRRQueryExtension(display_, &randrEvent_, &error) &&
                       XRRQueryVersion(display_, &major, &minor) &&
                       (major > 1 || (major == 1 && minor >= 5));
        if (monitorList_)
            XRRSelectInput(display_, root_,
                           RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask |
                               RROutputChangeNotifyMask);
        return true;
    }
    int Descriptor() const { return ConnectionNumber(display_); }

    // The monitors there are now.
    std::vector<Area> Areas() {
        std::vector<Area> areas;
        int count = 0;
        // True asks for active monitors only. Without the list, count stays 0 and the loop below
        // does nothing.
        XRRMonitorInfo* monitors =
            monitorList_ ? XRRGetMonitors(display_, root_, True, &count) : nullptr;
        for (int i = 0; i < count; ++i) {
            // The monitor's name is an atom, and Xlib allocates its text, which must go back
            // through XFree. Where no text comes, the position in the list names the monitor.
            char* name = XGetAtomName(display_, monitors[i].name);
            areas.push_back(Area{name ? name : "monitor-" + std::to_string(i), monitors[i].x,
                                 monitors[i].y, monitors[i].width, monitors[i].height});
            if (name) XFree(name);
        }
        if (monitors) XRRFreeMonitors(monitors);
        // The result is never empty: no list, or an empty one, gives the whole root as one monitor
        // called "screen".
        if (areas.empty()) {
            XWindowAttributes attributes;
            XGetWindowAttributes(display_, root_, &attributes);
            areas.push_back(Area{"screen", 0, 0, attributes.width, attributes.height});
        }
        return areas;
    }

    // Takes the events that have arrived; true when one says the monitors
    // may have changed. Exposures go to `exposed`.
    bool TakeEvents(std::vector<XRectangle>* exposed) {
        bool changed = false;
        // XPending sends buffered requests and counts what has arrived without blocking, so
        // XNextEvent is called only when it has an event to return.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == Expose && exposed) {
                exposed->push_back(XRectangle{static_cast<short>(event.xexpose.x),
                                              static_cast<short>(event.xexpose.y),
                                              static_cast<unsigned short>(event.xexpose.width),
                                              static_cast<unsigned short>(event.xexpose.height)});
            } else if (monitorList_ && event.type >= randrEvent_ &&
                       event.type <= randrEvent_ + RRNotify) {
                // RandR's two event numbers are its base and the base plus RRNotify; changes of
                // outputs and CRTCs come as the second. Xlib keeps its own copy of the screen's
                // size, which this call brings up to date.
                XRRUpdateConfiguration(&event);
                changed = true;
            } else if (event.type == ConfigureNotify) {
                // The root itself was resized. Without the monitor list this is the event that
                // tells of a new size.
                changed = true;
            }
        }
        return changed;
    }

    // Closes only the descriptor. XCloseDisplay would first talk to the server, and in a forked
    // child that would be on the connection the parent still uses. The null pointer makes a second
    // call harmless.
    void Abandon() {
        if (display_) close(ConnectionNumber(display_));
        display_ = nullptr;
    }

  protected:
    Display* display_ = nullptr;
    Window root_ = 0;
    bool monitorList_ = false;
    int randrEvent_ = 0;
};

// One monitor's picture. It may be moved or swapped, which keeps the address of the vector's
// memory, but a copy would share the image and its pointer into the original's pixels.
struct Picture {
    Area area;
    ScaleMap map;
    std::vector<std::uint32_t> pixels; // the letterboxed picture, map.width x map.height
    // Borrows the memory of pixels, which must not be resized while this is set. Null until the
    // first Present that needs it.
    XImage* image = nullptr;
    bool whole = true;
};

// Pump follows the monitors and repairs exposed parts from the stored pixels; Present makes
// missing images, paints the frame's changes into them and puts those on the root.
class X11Root final : public BackgroundConnection, X11Display {
  public:
    ~X11Root() override {
        for (Picture& picture : pictures_)
            FreeImage(picture);
    }

    bool Open(const std::string& monitor, std::string& failure) override {
        monitor_ = monitor;
        OnLost = EndBackgroundLost;
        if (!Connect(failure)) return false;
        const int screen = DefaultScreen(display_);
        visual_ = DefaultVisual(display_, screen);
        depth_ = DefaultDepth(display_, screen);
        // UpdateColours builds pixels from the visual's channel masks, which only these two
        // classes give a direct colour meaning.
        if (visual_->c_class != TrueColor && visual_->c_class != DirectColor) {
            failure = "the root window's visual is not true colour";
            return false;
        }
        // Depth and storage size differ: a depth of 24 usually takes 32 bits a pixel. The pictures
        // are arrays of 32-bit values, so the root's depth must be stored that way.
        int formats = 0;
        bool thirtyTwo = false;
        if (XPixmapFormatValues* list = XListPixmapFormats(display_, &formats)) {
            for (int i = 0; i < formats; ++i)
                thirtyTwo = thirtyTwo || (list[i].depth == depth_ && list[i].bits_per_pixel == 32);
            XFree(list);
        }
        if (!thirtyTwo) {
            failure = "the root window's pixels are not 32-bit";
            return false;
        }
        gc_ = XCreateGC(display_, root_, 0, nullptr);
        // This colour serves the bars; XPutImage takes its colours from the image.
        XSetForeground(display_, gc_, BlackPixel(display_, screen));
        XSelectInput(display_, root_, ExposureMask | StructureNotifyMask);
        // MonitorGone is asked right after Open, so the pictures must be listed by now. Their
        // images wait for Present.
        Follow(Areas());
        return true;
    }

    bool Pump() override {
        std::vector<XRectangle> exposed;
        const bool changed = TakeEvents(&exposed);
        // With no event, the 40th call reads the list. Following comes before the exposures, so
        // that those are repaired at the monitors' present places.
        if (changed || ++framesSinceRead_ >= FramesBetweenListReads) {
            framesSinceRead_ = 0;
            Follow(Areas());
        }
        for (const XRectangle& rect : exposed)
            Exposed(rect);
        // A broken connection does not come back as false here: OnIoError ends the process from
        // within the Xlib call.
        return true;
    }

    bool MonitorGone() const override { return !monitor_.empty() && pictures_.empty(); }

    bool Present(const ScreenChanges& changes, std::string& failure) override {
        // Comes before any painting. A new palette arrives with changes.whole set by TakeChanges,
        // so pixels in the old colours are painted again too.
        UpdateColours();
        for (Picture& picture : pictures_) {
            if (!picture.image && !MakeImage(picture, failure)) return false;
            const PixelTarget target{picture.pixels.data(), picture.map.width};
            if (picture.whole || changes.whole) {
                // The picture covers only its letterboxed part, so the monitor's whole rectangle
                // is blackened first and the picture put over it.
                XFillRectangle(display_, root_, gc_, picture.area.x, picture.area.y,
                               static_cast<unsigned>(picture.area.width),
                               static_cast<unsigned>(picture.area.height));
                Put(picture, PaintWhole(target, picture.map, colours_));
                picture.whole = false;
                continue;
            }
            for (const ScreenRect& rect : changes.rects)
                Put(picture, PaintRect(target, picture.map, colours_, rect));
        }
        // Xlib buffers requests; without this the frame could wait until the next Pump.
        XFlush(display_);
        return true;
    }

    std::int64_t RefreshPeriod() const override { return 1'000'000'000 / 60; }

  private:
    std::string monitor_;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    GC gc_ = nullptr;
    std::vector<Picture> pictures_;
    std::uint32_t colours_[16] = {};
    std::uint32_t palette_[16] = {};
    bool coloursMade_ = false;
    int framesSinceRead_ = 0;

    // The pictures for the monitors there are now: kept where a monitor
    // stayed as it was, made anew where it came or changed.
    void Follow(const std::vector<Area>& areas) {
        std::vector<Picture> kept;
        for (const Area& area : areas) {
            if (!monitor_.empty() && area.id != monitor_) continue;
            Picture picture;
            // The swap leaves an empty picture in the old list, so the freeing below spares the
            // kept image. All five values must agree: a monitor moved from x 0 to 1920 gets a new
            // picture, which starts whole and is drawn at the new place.
            for (Picture& old : pictures_)
                if (old.area.id == area.id && old.area.x == area.x && old.area.y == area.y &&
                    old.area.width == area.width && old.area.height == area.height)
                    std::swap(picture, old);
            picture.area = area;
            kept.push_back(std::move(picture));
        }
        for (Picture& old : pictures_)
            FreeImage(old);
        pictures_ = std::move(kept);
    }

    static void FreeImage(Picture& picture) {
        if (!picture.image) return;
        // XDestroyImage would otherwise free memory that belongs to the vector.
        picture.image->data = nullptr; // the vector's
        XDestroyImage(picture.image);
        picture.image = nullptr;
    }

    bool MakeImage(Picture& picture, std::string& failure) {
        picture.map =
            BuildScaleMap(ScreenWidth(), ScreenHeight(), picture.area.width, picture.area.height);
        try {
            picture.pixels.assign(static_cast<std::size_t>(picture.map.width) *
                                      static_cast<std::size_t>(picture.map.height),
                                  0);
        } catch (const std::bad_alloc&) {
            failure = "no memory for the picture";
            return false;
        }
        // Lines are map.width * 4 bytes with no padding, matching the width Present gives
        // PixelTarget: 960 pixels make 3840 bytes.
        picture.image =
            XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                         reinterpret_cast<char*>(picture.pixels.data()),
                         static_cast<unsigned>(picture.map.width),
                         static_cast<unsigned>(picture.map.height), 32, picture.map.width * 4);
        if (!picture.image) {
            failure = "no memory for the picture";
            return false;
        }
        picture.whole = true;
        return true;
    }

    // The screen's palette in the visual's pixel format.
    void UpdateColours() {
        if (coloursMade_ && std::memcmp(palette_, ScreenPalette(), sizeof palette_) == 0) return;
        coloursMade_ = true;
        std::memcpy(palette_, ScreenPalette(), sizeof palette_);
        // Scales 0 to 255 onto the mask's bits, rounding to the nearest. For mask 0x3FF00000,
        // shift is 20 and top 1023, so 128 gives (130944 + 127) / 255 = 514, moved up 20 bits. An
        // empty mask returns early, as the search for its lowest bit would find none.
        const auto channel = [](std::uint32_t value, unsigned long mask) -> std::uint32_t {
            if (mask == 0) return 0;
            int shift = 0;
            while (((mask >> shift) & 1) == 0)
                ++shift;
            const unsigned long top = mask >> shift;
            return static_cast<std::uint32_t>(((value * top + 127) / 255) << shift);
        };
        for (int i = 0; i < 16; ++i) {
            const std::uint32_t rgb = ScreenPalette()[i];
            colours_[i] = channel(rgb >> 16 & 0xFF, visual_->red_mask) |
                          channel(rgb >> 8 & 0xFF, visual_->green_mask) |
                          channel(rgb & 0xFF, visual_->blue_mask);
        }
    }

    // The rectangle is in the picture's coordinates, used as they are in the image and moved by
    // the monitor's corner and the bar on the root. With the monitor at x 1920 and a bar of 240, x
    // 10 lands at 2170. Empty or negative sizes stop here, before the casts to unsigned could make
    // them huge; Exposed relies on that.
    void Put(const Picture& picture, const PictureRect& rect) {
        if (rect.width <= 0 || rect.height <= 0) return;
        XPutImage(display_, root_, gc_, picture.image, rect.x, rect.y,
                  picture.area.x + picture.map.left + rect.x,
                  picture.area.y + picture.map.top + rect.y, static_cast<unsigned>(rect.width),
                  static_cast<unsigned>(rect.height));
    }

    // What the server exposed of a monitor is black bars and picture again.
    void Exposed(const XRectangle& exposed) {
        for (Picture& picture : pictures_) {
            // Nothing to restore yet: the first Present draws this monitor whole.
            if (!picture.image) continue;
            // Clipped to this monitor, as one exposure may span several.
            const int left = std::max<int>(exposed.x, picture.area.x);
            const int top = std::max<int>(exposed.y, picture.area.y);
            const int right =
                std::min<int>(exposed.x + exposed.width, picture.area.x + picture.area.width);
            const int bottom =
                std::min<int>(exposed.y + exposed.height, picture.area.y + picture.area.height);
            if (left >= right || top >= bottom) continue;
            XFillRectangle(display_, root_, gc_, left, top, static_cast<unsigned>(right - left),
                           static_cast<unsigned>(bottom - top));
            const int pictureLeft = picture.area.x + picture.map.left;
            const int pictureTop = picture.area.y + picture.map.top;
            // The exposed part within the picture. With a picture 1440 wide starting at 2160, an
            // exposure from 2000 to 2200 gives x0 0 and x1 40. One from 1950 to 2000 lies in the
            // bar and gives x1 -160, a negative width that Put drops.
            const int x0 = std::max(left, pictureLeft) - pictureLeft;
            const int y0 = std::max(top, pictureTop) - pictureTop;
            const int x1 = std::min(right, pictureLeft + picture.map.width) - pictureLeft;
            const int y1 = std::min(bottom, pictureTop + picture.map.height) - pictureTop;
            Put(picture, PictureRect{x0, y0, x1 - x0, y1 - y0});
        }
    }
};

class X11Watch final : public MonitorWatch, X11Display {
  public:
    bool Start(WatchFailure& failure, void (*onLost)()) {
        // OnLost is one pointer for the whole process, so the last Open or Start decides what a
        // lost connection does.
        OnLost = onLost;
        if (!Connect(failure.reason)) return false;
        // Exposures are not asked for, since a watcher draws nothing.
        XSelectInput(display_, root_, StructureNotifyMask);
        return true;
    }
    int Descriptor() const override { return X11Display::Descriptor(); }
    bool Update(std::vector<Monitor>& monitors) override {
        // Only empties the queue: the list is read below whatever the events said.
        TakeEvents(nullptr);
        monitors.clear();
        for (const Area& area : Areas())
            monitors.push_back(Monitor{area.id, area.id});
        return true;
    }
    void Abandon() override { X11Display::Abandon(); }
};

} // namespace

std::unique_ptr<BackgroundConnection> X11Background() {
    return std::make_unique<X11Root>();
}

std::unique_ptr<MonitorWatch> WatchX11Monitors(WatchFailure& failure, void (*onLost)()) {
    auto watch = std::make_unique<X11Watch>();
    if (!watch->Start(failure, onLost)) return nullptr;
    return watch;
}

} // namespace background
