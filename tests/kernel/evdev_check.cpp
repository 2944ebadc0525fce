// kx-kernel-check evdev: the keyboard's own key interface (USB interface 0)
// as the input layer presents it: its event node is found through udev by the
// product's ids, and the keystrokes the emulator types arrive on it as key
// presses and releases of a, b, c ... in order.
#include "kernel_check.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <libudev.h>
#include <linux/input.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace kx::kernel_check {
namespace {

constexpr int kLetterKeys[] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
                               KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
                               KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};

std::string Attr(udev_device* d, const char* name) {
    const char* v = d ? udev_device_get_sysattr_value(d, name) : nullptr;
    return v ? v : "";
}

// /dev/input/eventN of the product's interface 0, or empty.
std::string FindKeyNode(const std::string& vid, const std::string& pid) {
    std::string node;
    udev* ctx = udev_new();
    udev_enumerate* en = udev_enumerate_new(ctx);
    udev_enumerate_add_match_subsystem(en, "input");
    udev_enumerate_add_match_sysname(en, "event*");
    udev_enumerate_scan_devices(en);
    udev_list_entry* e = nullptr;
    udev_list_entry_foreach(e, udev_enumerate_get_list_entry(en)) {
        udev_device* dev = udev_device_new_from_syspath(ctx, udev_list_entry_get_name(e));
        udev_device* intf =
            udev_device_get_parent_with_subsystem_devtype(dev, "usb", "usb_interface");
        udev_device* usb = udev_device_get_parent_with_subsystem_devtype(dev, "usb", "usb_device");
        if (Attr(intf, "bInterfaceNumber") == "00" && Attr(usb, "idVendor") == vid &&
            Attr(usb, "idProduct") == pid && udev_device_get_devnode(dev))
            node = udev_device_get_devnode(dev);
        udev_device_unref(dev);
    }
    udev_enumerate_unref(en);
    udev_unref(ctx);
    return node;
}

} // namespace

// evdev VID PID KEYS (ids as lowercase hex, as sysfs shows them)
int RunEvdev(const std::vector<std::string>& args) {
    if (args.size() != 3)
        return Usage();
    const int keys = std::atoi(args[2].c_str());
    const std::string node = FindKeyNode(args[0], args[1]);
    const int fd = node.empty() ? -1 : open(node.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::printf("no event node of %s:%s interface 0 (%s)\n", args[0].c_str(), args[1].c_str(),
                    node.c_str());
        return 1;
    }
    std::cout << "ready " << node << std::endl;
    int seen = 0; // key events in the expected order so far
    bool wrong = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (seen < 2 * keys && !wrong && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        input_event ev{};
        if (poll(&p, 1, 200) != 1 || read(fd, &ev, sizeof ev) != sizeof ev)
            continue;
        if (ev.type != EV_KEY || ev.value == 2) // autorepeat is the kernel's own
            continue;
        const int want = kLetterKeys[(seen / 2) % 26];
        wrong = ev.code != want || ev.value != (seen % 2 == 0 ? 1 : 0);
        seen += wrong ? 0 : 1;
    }
    close(fd);
    std::printf("%s: %d of %d key events in order%s\n", node.c_str(), seen, 2 * keys,
                wrong ? ", then a wrong one" : "");
    return seen == 2 * keys ? 0 : 1;
}

} // namespace kx::kernel_check
