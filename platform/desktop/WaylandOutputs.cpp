/*
 * Asks the Wayland compositor directly for each output's current mode, position, rotation, scale
 * and name. waylandOutputs() connects and binds every wl_output the registry announces. The
 * listener callbacks then fill one OutputState per output through the user-data pointer. After two
 * round trips the filled states are copied out, and every proxy is destroyed before the connection
 * closes.
 */
#include "WaylandOutputs.h"

#include <wayland-client.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace kelvanor {

namespace {

// Held by unique_ptr so the pointer given to the listener stays valid while the vector grows.
struct OutputState {
    wl_output* output = nullptr;
    MonitorMode shown;
};

// Flipped transforms count by their rotation alone; mirroring is dropped, e.g. FLIPPED_270 gives
// 270.
int clockwiseDegrees(int32_t transform)
{
    switch (transform) {
    case WL_OUTPUT_TRANSFORM_90:
    case WL_OUTPUT_TRANSFORM_FLIPPED_90: return 90;
    case WL_OUTPUT_TRANSFORM_180:
    case WL_OUTPUT_TRANSFORM_FLIPPED_180: return 180;
    case WL_OUTPUT_TRANSFORM_270:
    case WL_OUTPUT_TRANSFORM_FLIPPED_270: return 270;
    default: return 0;
    }
}

void onGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                int32_t transform)
{
    auto* state = static_cast<OutputState*>(data);
    state->shown.position = QPoint(x, y);
    state->shown.rotation = clockwiseDegrees(transform);
}

void onMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    // Other advertised modes are skipped, so an output that never reports a current mode keeps an
    // empty size and is left out later.
    if (!(flags & WL_OUTPUT_MODE_CURRENT))
        return;
    static_cast<OutputState*>(data)->shown.mode = QSize(width, height);
}

void onDone(void*, wl_output*) {}

void onScale(void* data, wl_output*, int32_t factor)
{
    static_cast<OutputState*>(data)->shown.scale = factor;
}

// wl_output sends name only from version 4 on; an older compositor leaves name at its default.
void onName(void* data, wl_output*, const char* name)
{
    static_cast<OutputState*>(data)->shown.name = name;
}

void onDescription(void*, wl_output*, const char*) {}

// Order must match wl_output_listener's fields: geometry, mode, done, scale, name, description.
const wl_output_listener outputListener = {onGeometry, onMode, onDone, onScale, onName, onDescription};

struct Registry {
    std::vector<std::unique_ptr<OutputState>> outputs;
};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    if (std::strcmp(interface, wl_output_interface.name) != 0)
        return;
    auto state = std::make_unique<OutputState>();
    state->output = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, version < 4 ? version : 4)); // 4 names it
    wl_output_add_listener(state->output, &outputListener, state.get());
    static_cast<Registry*>(data)->outputs.push_back(std::move(state));
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

struct DisplayCloser {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};

} // namespace

std::vector<MonitorMode> waylandOutputs()
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // wl_display_connect(nullptr) would fall back to a default socket, so without WAYLAND_DISPLAY
    // no connection is tried.
    if (!name || !*name)
        return {};
    const std::unique_ptr<wl_display, DisplayCloser> display(wl_display_connect(nullptr));
    if (!display)
        return {};
    Registry found;
    wl_registry* registry = wl_display_get_registry(display.get());
    wl_registry_add_listener(registry, &registryListener, &found);
    // The first round trip lists the outputs, the second brings their modes.
    std::vector<MonitorMode> outputs;
    // If either round trip fails (-1), no output is reported, but the proxies are still destroyed
    // below.
    if (wl_display_roundtrip(display.get()) >= 0 && wl_display_roundtrip(display.get()) >= 0) {
        for (const auto& state : found.outputs)
            if (state->shown.mode.width() > 0 && state->shown.mode.height() > 0)
                outputs.push_back(state->shown);
    }
    // Destroyed before the unique_ptr disconnects the display on return.
    for (const auto& state : found.outputs)
        wl_output_destroy(state->output);
    wl_registry_destroy(registry);
    return outputs;
}

} // namespace kelvanor
