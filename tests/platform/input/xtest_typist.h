// A client of a test X server that types and clicks through XTest. The X
// headers stay in its source: their macros clash with the test framework's.
#pragma once

#include <string>

struct _XDisplay;

namespace kx::test {

class XTestTypist {
public:
    explicit XTestTypist(const std::string& display);
    ~XTestTypist();
    XTestTypist(const XTestTypist&) = delete;
    XTestTypist& operator=(const XTestTypist&) = delete;

    // Connected, with XTest on the server.
    bool Ready() const;
    void Key(int evdev, bool press);
    void Button(unsigned button, bool press);
    void MoveTo(int x, int y);
    // The server's auto-repeat for held keys.
    bool SetAutoRepeat(unsigned delayMs, unsigned intervalMs);
    // Maps a window of this client and gives it the input focus.
    void FocusOwnWindow();

private:
    _XDisplay* m_display = nullptr;
    bool m_xtest = false;
};

} // namespace kx::test
