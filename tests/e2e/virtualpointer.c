// SPDX-License-Identifier: GPL-3.0-or-later
/* Gives the compositor's seat a pointer for as long as it runs: creates one
 * virtual pointer device, says "ready" on its output, and waits for the end
 * of its input. The clicks go through the compositor's seat commands
 * (swaymsg seat ... cursor), which need a pointer on the seat; what only
 * the device's own events do (a drag that the compositor follows) is read
 * from its input, one line each, answered with "ok" once the compositor
 * has it:
 *   move X Y W H    the pointer to (X, Y) of a layout W x H pixels large
 *   press B         button B (1 left, 3 right) down
 *   release B       and up again */
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <linux/input-event-codes.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

static struct wl_seat *seat;
static struct zwlr_virtual_pointer_manager_v1 *manager;

static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    (void)data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

static void global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener listener = {global, global_remove};

int main(void)
{
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "virtualpointer: no Wayland display\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, NULL);
    wl_display_roundtrip(display);
    if (!seat || !manager) {
        fprintf(stderr, "virtualpointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1 *pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    if (wl_display_roundtrip(display) < 0) {
        fprintf(stderr, "virtualpointer: the compositor refused the pointer\n");
        return 1;
    }
    printf("ready\n");
    fflush(stdout);
    char line[128];
    uint32_t time = 0;
    while (fgets(line, sizeof line, stdin)) {
        unsigned x, y, w, h, b;
        time += 10;
        if (sscanf(line, "move %u %u %u %u", &x, &y, &w, &h) == 4)
            zwlr_virtual_pointer_v1_motion_absolute(pointer, time, x, y, w, h);
        else if (sscanf(line, "press %u", &b) == 1)
            zwlr_virtual_pointer_v1_button(pointer, time, b == 3 ? BTN_RIGHT : BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
        else if (sscanf(line, "release %u", &b) == 1)
            zwlr_virtual_pointer_v1_button(pointer, time, b == 3 ? BTN_RIGHT : BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
        else
            continue;
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
        printf("ok\n");
        fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
