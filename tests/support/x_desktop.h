// A private X desktop for the focus tests: Xvfb with openbox as its window
// manager, plain X clients started as programs of their own (each a copy of
// the x_client helper under the file name it is given), and focus changes
// asked of the window manager as a pager asks for them. Why() says what is
// missing when it could not start; the test then skips.
#pragma once

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <xcb/xcb.h>

namespace kx::test {

struct XClient {
    std::unique_ptr<Background> process;
    unsigned window = 0;
};

class XDesktop {
public:
    explicit XDesktop(std::filesystem::path clientBinary) : m_client(std::move(clientBinary)) {
        if (m_x.Display().empty()) {
            m_why = "Xvfb did not start";
            return;
        }
        if (access("/usr/bin/openbox", X_OK) != 0) {
            m_why = "openbox is not installed";
            return;
        }
        m_conn = xcb_connect(m_x.Display().c_str(), nullptr);
        if (xcb_connection_has_error(m_conn)) {
            m_why = "no connection to Xvfb";
            return;
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
        m_wm = std::make_unique<Background>(std::vector<std::string>{"/usr/bin/openbox"}, Env());
        if (!WaitFor([this] { return Property(m_root, "_NET_SUPPORTING_WM_CHECK") != 0; }))
            m_why = "openbox did not start";
    }
    ~XDesktop() {
        m_wm.reset();
        if (m_conn)
            xcb_disconnect(m_conn);
    }

    const std::string& Why() const { return m_why; }
    const std::string& Display() const { return m_x.Display(); }
    std::map<std::string, std::string> Env() const { return {{"DISPLAY", m_x.Display()}}; }

    // A client whose executable is named `program`, its window of that class.
    XClient Start(const std::string& program, const std::string& instance,
                  const std::string& windowClass) {
        const std::filesystem::path exe = m_dir / program;
        std::filesystem::copy_file(m_client, exe,
                                   std::filesystem::copy_options::overwrite_existing);
        const std::string idFile = m_dir / (program + ".id");
        XClient client;
        client.process = std::make_unique<Background>(
            std::vector<std::string>{exe.string(), instance, windowClass, idFile}, Env());
        WaitFor([&] { return std::ifstream(idFile) >> client.window && client.window; });
        // A focus request for a window the manager has not taken on yet is
        // lost; a window mapped while the manager was still starting is asked
        // for again.
        for (int attempt = 0; client.window && attempt < 10; ++attempt) {
            if (WaitFor([&] { return Property(client.window, "WM_STATE") != 0; }, 500))
                break;
            xcb_unmap_window(m_conn, client.window);
            xcb_map_window(m_conn, client.window);
            xcb_flush(m_conn);
        }
        return client;
    }

    // Asks the window manager to give the window the focus, as a pager does.
    void Activate(unsigned window) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = Atom("_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2; // a pager
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_conn, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(m_conn);
    }
    unsigned ActiveWindow() { return Property(m_root, "_NET_ACTIVE_WINDOW"); }

private:
    template <typename F> static bool WaitFor(F&& done, int ms = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    unsigned Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_conn, xcb_intern_atom(m_conn, 0, std::strlen(name), name), nullptr);
        const unsigned atom = reply ? reply->atom : 0;
        free(reply);
        return atom;
    }
    unsigned Property(unsigned window, const char* name) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_conn, xcb_get_property(m_conn, 0, window, Atom(name), XCB_ATOM_ANY, 0, 1), nullptr);
        unsigned value = 0;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
        free(reply);
        return value;
    }

    XvfbServer m_x;
    TempDir m_dir;
    std::filesystem::path m_client;
    xcb_connection_t* m_conn = nullptr;
    unsigned m_root = 0;
    std::unique_ptr<Background> m_wm;
    std::string m_why;
};

} // namespace kx::test
