// A plain X client for the focus tests: one top-level window with the class
// and instance it is given, its pid and machine set as EWMH asks, the window
// id written to a file once the window is mapped. Runs until killed.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return atom;
}

void SetText(xcb_connection_t* x, xcb_window_t w, xcb_atom_t atom, const std::string& text) {
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, w, atom, XCB_ATOM_STRING, 8, text.size(),
                        text.data());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: x_client INSTANCE CLASS ID_FILE\n");
        return 2;
    }
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_window_t w = xcb_generate_id(x);
    const uint32_t values[] = {screen->white_pixel};
    xcb_create_window(x, XCB_COPY_FROM_PARENT, w, screen->root, 10, 10, 200, 100, 1,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    std::string wmClass = std::string(argv[1]) + '\0' + argv[2] + '\0';
    SetText(x, w, XCB_ATOM_WM_CLASS, wmClass);
    SetText(x, w, XCB_ATOM_WM_NAME, argv[1]);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    SetText(x, w, XCB_ATOM_WM_CLIENT_MACHINE, host);
    const uint32_t pid = static_cast<uint32_t>(getpid());
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, w, Atom(x, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                        1, &pid);
    xcb_map_window(x, w);
    free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    const std::string temporary = std::string(argv[3]) + ".tmp";
    if (FILE* f = std::fopen(temporary.c_str(), "w")) {
        std::fprintf(f, "%u\n", w);
        std::fclose(f);
        std::rename(temporary.c_str(), argv[3]);
    }
    while (xcb_generic_event_t* event = xcb_wait_for_event(x))
        free(event);
    return 0;
}
