// A synthetic pointer for the tests: joins the compositor's seat as a new
// pointer device and plays a script of moves, clicks and pauses.
// Usage: glimmer-virtual-pointer [move DX DY | click | scroll | sleep MS]...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <wayland-client.h>
#include <wlr-virtual-pointer-unstable-v1-client.h>

namespace {

// Filled in by global() during the first round trip in main. The seat may stay null, which the
// virtual pointer request accepts.
zwlr_virtual_pointer_manager_v1* manager = nullptr;
wl_seat* seat = nullptr;

// Called once per advertised global. The first seat is kept and later ones are ignored.
void global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}

void globalRemove(void*, wl_registry*, uint32_t) { }

// Wayland event times are 32-bit milliseconds from an arbitrary start, so the cast may wrap, about
// every 49.7 days.
uint32_t now()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

int main(int argc, char** argv)
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtual pointer: no compositor\n");
        return 1;
    }
    // The registry stores the listener's address rather than a copy, so the listener must outlive
    // it.
    static const wl_registry_listener listener { .global = &global, .global_remove = &globalRemove };
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, nullptr);
    // Returns after the compositor has announced its globals; before this, manager is still null.
    wl_display_roundtrip(display);
    if (!manager) {
        std::fprintf(stderr, "virtual pointer: the compositor has no virtual pointers\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    wl_display_roundtrip(display);

    constexpr uint32_t leftButton = 0x110;
    for (int i = 1; i < argc; ++i) {
        std::string step = argv[i];
        // Both operands must be present: a closing "move 5" fails this test and ends up as a bad
        // step.
        if (step == "move" && i + 2 < argc) {
            // The two initialisers run in order, so dx takes the first operand and dy the second.
            double dx = std::atof(argv[++i]), dy = std::atof(argv[++i]);
            zwlr_virtual_pointer_v1_motion(pointer, now(), wl_fixed_from_double(dx), wl_fixed_from_double(dy));
            // Events take effect as a group when the frame closes. A click uses two frames, so
            // press and release arrive as separate events.
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (step == "click") {
            zwlr_virtual_pointer_v1_button(pointer, now(), leftButton, WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(pointer);
            zwlr_virtual_pointer_v1_button(pointer, now(), leftButton, WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (step == "scroll") {
            zwlr_virtual_pointer_v1_axis(pointer, now(), WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(10));
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (step == "sleep" && i + 1 < argc) {
            // The previous step's round trip has already delivered its events, so the pause really
            // falls between two steps.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[++i])));
        } else {
            // Status 2 marks a bad script, 1 a compositor that is absent or unsuitable. Steps
            // before the bad one have already been played.
            std::fprintf(stderr, "virtual pointer: bad step '%s'\n", argv[i]);
            return 2;
        }
        wl_display_roundtrip(display);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(manager);
    if (seat)
        wl_seat_destroy(seat);
    wl_registry_destroy(registry);
    // Pushes the destroy requests out before the connection closes.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
