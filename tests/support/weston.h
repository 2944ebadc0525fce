// A private Wayland compositor for tests: Weston's headless backend with the
// pixman renderer, on its own runtime folder and socket, with the screenshot
// interface on so a test can see what the compositor shows. Display() is empty
// when Weston is missing or did not start; Why() then says why and the test skips.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kx::test {

class WestonServer {
public:
    WestonServer(int width, int height) {
        const char* binary = "/usr/bin/weston";
        if (access(binary, X_OK) != 0) {
            m_why = "weston is not installed";
            return;
        }
        char tmpl[] = "/tmp/kx-weston-XXXXXX";
        if (!mkdtemp(tmpl)) {
            m_why = "no runtime folder";
            return;
        }
        m_runtime = tmpl;
        chmod(m_runtime.c_str(), 0700);
        const std::string socket = "wayland-kx";
        const std::vector<std::string> args = {"weston",
                                               "--backend=headless-backend.so",
                                               "--use-pixman",
                                               "--width=" + std::to_string(width),
                                               "--height=" + std::to_string(height),
                                               "--socket=" + socket,
                                               "--no-config",
                                               "--idle-time=0",
                                               "--debug", // the screenshot interface
                                               "--log=" + (m_runtime / "weston.log").string()};
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const std::string runtime = m_runtime.string();
        m_pid = fork();
        if (m_pid == 0) {
            // Its log goes to the file; what it prints before (the warning
            // that --debug is on) would only clutter the test's output.
            const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
            dup2(null, 1);
            dup2(null, 2);
            prctl(PR_SET_PDEATHSIG, SIGTERM); // a test that dies takes it along
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("DISPLAY");
            execv(binary, argv.data());
            _exit(127);
        }
        // The socket appears once Weston accepts clients; its shell a moment later.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(m_runtime / socket)) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_why = "weston exited at start (see its log)";
                return;
            }
            if (std::chrono::steady_clock::now() > end) {
                m_why = "weston did not open its socket within 10 s";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_display = socket;
    }
    ~WestonServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (!m_runtime.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_runtime, ec);
        }
    }
    WestonServer(const WestonServer&) = delete;
    WestonServer& operator=(const WestonServer&) = delete;

    const std::string& Display() const { return m_display; }
    const std::filesystem::path& RuntimeDir() const { return m_runtime; }
    const std::string& Why() const { return m_why; }

    // What the output shows now, as a PNG file (empty path on failure).
    std::filesystem::path Screenshot() const {
        const std::filesystem::path dir = m_runtime / ("shot" + std::to_string(++m_shots));
        std::filesystem::create_directories(dir);
        const std::string runtime = m_runtime.string();
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            setenv("WAYLAND_DISPLAY", m_display.c_str(), 1);
            execl("/usr/bin/weston-screenshooter", "weston-screenshooter", nullptr);
            _exit(127);
        }
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(pid, &status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".png")
                return e.path();
        return {};
    }

private:
    pid_t m_pid = -1;
    std::filesystem::path m_runtime;
    std::string m_display;
    std::string m_why;
    mutable int m_shots = 0;
};

} // namespace kx::test
