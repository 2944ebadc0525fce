// Presents one HID collection on the virtual bus written from the bus's
// published description alone (no project code): a socket named like an
// interface path tail, a descriptor packet, then whole reports.
// Usage: foreign_device BUSDIR SOCKETNAME VID PID  (hex); runs until killed.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

static volatile sig_atomic_t g_stop = 0;
static void OnSignal(int) {
    g_stop = 1;
}

int main(int argc, char** argv) {
    if (argc != 5)
        return 2;
    const std::string path = std::string(argv[1]) + "/" + argv[2];
    const unsigned vid = std::strtoul(argv[3], nullptr, 16);
    const unsigned pid = std::strtoul(argv[4], nullptr, 16);
    // Vendor page 0xFF1C, usage 0x92, report 4 with 63 bytes each way.
    const std::vector<uint8_t> descriptor = {
        0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x85, 0x04, 0x09, 0x01, 0x15, 0x00, 0x26, 0xFF,
        0x00, 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02, 0x09, 0x02, 0x95, 0x3F, 0x91, 0x02, 0xC0};
    std::vector<uint8_t> packet = {'K', 'X', 'V', 'H', 1, 0};
    for (unsigned v : {vid, pid, 0x0100u, static_cast<unsigned>(descriptor.size())}) {
        packet.push_back(v & 0xFF);
        packet.push_back((v >> 8) & 0xFF);
    }
    packet.insert(packet.end(), descriptor.begin(), descriptor.end());

    const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0)
        return 1;
    struct sigaction sa {};
    sa.sa_handler = OnSignal; // no SA_RESTART: accept returns on the signal
    sigaction(SIGTERM, &sa, nullptr);
    while (!g_stop) {
        const int c = accept(fd, nullptr, nullptr);
        if (c < 0)
            continue;
        send(c, packet.data(), packet.size(), MSG_NOSIGNAL);
        close(c); // discovery only opens for a moment
    }
    unlink(path.c_str());
    return 0;
}
