/*
 * Builds, binds and removes a USB gadget through the kernel's configfs tree. Create makes the
 * gadget's directory and Build fills it from the layout, while Make and Link note what they
 * created in m_made so that the destructor can take it down backwards. Bind then hands the gadget
 * to a free controller, and OpenHidg finds the character device of an interface. Steps that fail
 * while building leave the path and the system's reason in the caller's error string.
 */
#include "gadget/configfs_gadget.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kx::emu::gadget {
namespace {

constexpr const char* kConfig = "configs/c.1";

// Keeps the low 16 bits: 0x45 becomes "0x0045", six characters and the terminator, which fit the
// buffer.
std::string Hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", value & 0xFFFF);
    return text;
}

// A file that cannot be opened gives an empty string, just like an empty first line; the callers
// test the text and need no separate error.
std::string ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.emplace_back(e->d_name);
        closedir(d);
    }
    return names;
}

// UDCs some gadget (ours or another's) is bound to.
bool UdcTaken(const std::string& udc) {
    // The UDC attribute of an unbound gadget reads as an empty line, which equals no controller's
    // name, so such a gadget claims nothing.
    for (const std::string& g : Entries(kConfigfsGadgets))
        if (ReadLine(std::string(kConfigfsGadgets) + "/" + g + "/UDC") == udc)
            return true;
    return false;
}

std::string HidFunction(size_t i) {
    return "functions/hid.usb" + std::to_string(i);
}

} // namespace

std::unique_ptr<ConfigfsGadget> ConfigfsGadget::Create(DeviceModel model, const std::string& name,
                                                       const std::string& serial,
                                                       std::string& error) {
    std::unique_ptr<ConfigfsGadget> g(
        new ConfigfsGadget(LayoutOf(model), std::string(kConfigfsGadgets) + "/" + name));
    if (mkdir(g->m_dir.c_str(), 0755) != 0) {
        error = g->m_dir + ": " + std::strerror(errno);
        return nullptr;
    }
    if (!g->Build(model, serial, error))
        return nullptr; // the destructor takes down what was made
    return g;
}

bool ConfigfsGadget::Build(DeviceModel model, const std::string& serial, std::string& error) {
    const ModelInfo& info = InfoOf(model);
    // The chain stops at the first failure, with its error text in place. A directory must be made
    // before its attributes are written, because the kernel creates those files together with the
    // directory.
    if (!Put("idVendor", Hex4(info.vendorId), error) ||
        !Put("idProduct", Hex4(info.productId), error) ||
        !Put("bcdDevice", Hex4(info.versionNumber), error) || !Put("bcdUSB", "0x0200", error) ||
        !Make("strings/0x409", error) || !Put("strings/0x409/serialnumber", serial, error) ||
        !Put("strings/0x409/manufacturer", "Kestrelix emulator", error) ||
        !Put("strings/0x409/product", info.name, error) || !Make(kConfig, error) ||
        !Put(std::string(kConfig) + "/MaxPower", "100", error))
        return false;
    // The dummy controller carries no isochronous data, which an audio
    // function needs to bind: vendor-specific interfaces hold the sound card's
    // interface numbers.
    for (int i = 0; i < m_layout.leadingInterfaces; ++i) {
        // Interface numbers follow the order of the links, so these come first: with three leading
        // interfaces, lead0 to lead2 take 0 to 2 and hid.usb0 gets 3.
        const std::string f = "functions/SourceSink.lead" + std::to_string(i);
        if (!Make(f, error) || !Link(f, error))
            return false;
    }
    for (size_t i = 0; i < m_layout.interfaces.size(); ++i) {
        const HidInterface& intf = m_layout.interfaces[i];
        const std::string f = HidFunction(i);
        // The descriptor is binary and may hold zero bytes; a string built from a range keeps
        // them, and Put writes by size.
        const std::string desc(intf.reportDescriptor.begin(), intf.reportDescriptor.end());
        // Link comes last because the hid function refuses changes to its attributes once a
        // configuration uses it.
        if (!Make(f, error) || !Put(f + "/protocol", "0", error) ||
            !Put(f + "/subclass", "0", error) ||
            !Put(f + "/report_length", std::to_string(intf.reportLength), error) ||
            !Put(f + "/report_desc", desc, error) || !Link(f, error))
            return false;
    }
    return true;
}

ConfigfsGadget::~ConfigfsGadget() {
    Unbind();
    // Backwards, because a function cannot be removed while a configuration links to it: the links
    // go first, then the functions, then the configuration. Attribute files vanish with their
    // directory.
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
        struct stat st {};
        const std::string path = m_dir + "/" + *it;
        if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            unlink(path.c_str());
        else
            rmdir(path.c_str());
    }
    rmdir(m_dir.c_str());
}

bool ConfigfsGadget::Make(const std::string& relative, std::string& error) {
    const std::string path = m_dir + "/" + relative;
    if (mkdir(path.c_str(), 0755) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    m_made.push_back(relative);
    return true;
}

bool ConfigfsGadget::Put(const std::string& relative, const std::string& value,
                         std::string& error) {
    const std::string path = m_dir + "/" + relative;
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    // configfs takes an attribute in one write.
    const bool ok =
        fd >= 0 && write(fd, value.data(), value.size()) == static_cast<ssize_t>(value.size());
    // Saved before close, which may overwrite errno.
    const int saved = errno;
    if (fd >= 0)
        close(fd);
    if (!ok)
        error = path + ": " + std::strerror(saved);
    return ok;
}

bool ConfigfsGadget::Link(const std::string& function, std::string& error) {
    const std::string name = function.substr(function.find('/') + 1);
    const std::string link = std::string(kConfig) + "/" + name;
    if (symlink((m_dir + "/" + function).c_str(), (m_dir + "/" + link).c_str()) != 0) {
        error = m_dir + "/" + link + ": " + std::strerror(errno);
        return false;
    }
    m_made.push_back(link);
    return true;
}

bool ConfigfsGadget::Bind(std::string& error) {
    if (Bound())
        return true;
    // Set in advance for the case that the loop finds nothing to try. The text stays there on
    // success too, so only the return value tells the outcome.
    error = "no free USB device controller in " + std::string(kUdcClass) +
            " (is dummy_hcd loaded with enough instances?)";
    for (const std::string& udc : Entries(kUdcClass)) {
        if (UdcTaken(udc))
            continue;
        std::string why;
        if (Put("UDC", udc, why)) {
            m_udc = udc;
            return true;
        }
        error = why; // taken meanwhile, or refused: try the next one
    }
    return false;
}

void ConfigfsGadget::Unbind() {
    if (!Bound())
        return;
    std::string ignored;
    // A lone newline stands for the empty name that detaches the gadget; an empty string would be
    // a write of no bytes.
    Put("UDC", "\n", ignored);
    m_udc.clear();
}

int ConfigfsGadget::OpenHidg(size_t i) const {
    unsigned major = 0, minor = 0;
    // The N of /dev/hidgN is counted across all gadgets of the machine, so it cannot be derived
    // from i. The function's dev attribute gives major:minor, such as 236:1, and the node with
    // that device number is the one to open. The caller owns the returned descriptor.
    const std::string dev = ReadLine(m_dir + "/" + HidFunction(i) + "/dev");
    if (std::sscanf(dev.c_str(), "%u:%u", &major, &minor) != 2)
        return -1;
    for (const std::string& name : Entries("/dev")) {
        if (name.rfind("hidg", 0) != 0)
            continue;
        struct stat st {};
        const std::string path = "/dev/" + name;
        if (stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) &&
            st.st_rdev == makedev(major, minor))
            return open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    return -1;
}

} // namespace kx::emu::gadget
