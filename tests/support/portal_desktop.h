// A private Wayland desktop with the screen cast portal, for tests: sway on
// its headless backend (pixman), a session bus of its own, PipeWire and
// WirePlumber, xdg-desktop-portal with its wlroots backend (which picks the
// only output itself), and swaybg filling the output with one colour. Sway
// refuses to run as root, so under root it alone runs as "nobody" in the
// shared runtime folder. Env() gives what a client of this desktop needs;
// Why() says why it did not start, and the test then skips.
#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <pwd.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kx::test {

// Builds the desktop in its constructor, one service after another, each started only when the
// socket it needs exists in a temporary runtime folder. Spawn forks every program with an explicit
// environment and a log file named after it, and records its pid in m_children. SetColour can be
// called again later to swap the background, while the destructor stops the children and then
// deletes the folder. Ready() turns true only when the whole sequence has succeeded.
class PortalDesktop {
public:
    // Every early return leaves m_ready false and a reason in m_why. The object is still fully
    // constructed, so the destructor stops whatever had started by then.
    explicit PortalDesktop(const std::string& colour) {
        for (const char* p :
             {"/usr/bin/sway", "/usr/bin/swaybg", "/usr/bin/dbus-daemon", "/usr/bin/pipewire",
              "/usr/bin/wireplumber", "/usr/bin/gdbus", "/usr/libexec/xdg-desktop-portal",
              "/usr/libexec/xdg-desktop-portal-wlr"})
            if (access(p, X_OK) != 0) {
                m_why = std::string(p) + " is not installed";
                return;
            }
        char tmpl[] = "/tmp/kx-portal-XXXXXX";
        if (!mkdtemp(tmpl)) {
            m_why = "no runtime folder";
            return;
        }
        // Set only once the folder exists: an empty m_dir tells the destructor there is nothing to
        // remove.
        m_dir = tmpl;
        chmod(m_dir.c_str(), 0700);
        std::vector<std::string> compositor = {"/usr/bin/sway", "-c",
                                               File("sway.conf",
                                                    "output HEADLESS-1 resolution 800x600\n"
                                                    "xwayland disable\n")};
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            // Sway creates its socket in this folder, which has mode 0700, so the folder must
            // belong to the user sway runs as. The services that stay root can still use it.
            if (!nobody || chown(m_dir.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
                m_why = "no unprivileged user to run sway as";
                return;
            }
            // The config was written by root, so it is made readable to others whatever the umask
            // was.
            chmod((m_dir / "sway.conf").c_str(), 0644);
            // Goes in front of the sway command, giving "setpriv --reuid=nobody ... sway -c
            // <config>". setpriv replaces itself with sway, so the recorded pid is sway's own.
            compositor.insert(compositor.begin(), {"/usr/bin/setpriv", "--reuid=nobody",
                                                   "--regid=nogroup", "--clear-groups"});
        }
        m_env = {{"XDG_RUNTIME_DIR", m_dir.string()},
                 {"XDG_SESSION_TYPE", "wayland"},
                 {"XDG_CURRENT_DESKTOP", "sway"},
                 {"XDG_CONFIG_HOME", (m_dir / "config").string()},
                 {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (m_dir / "bus").string()}};
        // The folders must exist first, as an ofstream does not create them. XDG_CONFIG_HOME above
        // points the portal backend here.
        std::filesystem::create_directories(m_dir / "config" / "xdg-desktop-portal-wlr");
        File("config/xdg-desktop-portal-wlr/config",
             "[screencast]\nchooser_type=none\noutput_name=HEADLESS-1\nmax_fps=30\n");

        // Sway gets its own small environment instead of m_env.
        Spawn("sway", compositor,
              {{"WLR_BACKENDS", "headless"},
               {"WLR_RENDERER", "pixman"},
               {"WLR_LIBINPUT_NO_DEVICES", "1"},
               {"XDG_RUNTIME_DIR", m_dir.string()},
               {"HOME", m_dir.string()}});
        if (!WaitFor(m_dir / "wayland-1", "sway did not open its socket"))
            return;
        // Added before the remaining services start, because Spawn copies m_env at the time of
        // each call.
        m_env["WAYLAND_DISPLAY"] = "wayland-1";
        Spawn("dbus", {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                       "--address=" + m_env["DBUS_SESSION_BUS_ADDRESS"]});
        if (!WaitFor(m_dir / "bus", "the session bus did not start"))
            return;
        Spawn("pipewire", {"/usr/bin/pipewire"});
        if (!WaitFor(m_dir / "pipewire-0", "pipewire did not start"))
            return;
        Spawn("wireplumber", {"/usr/bin/wireplumber"});
        Spawn("xdpw", {"/usr/libexec/xdg-desktop-portal-wlr", "-l", "INFO"});
        Spawn("xdp", {"/usr/libexec/xdg-desktop-portal"});
        SetColour(colour);
        for (const char* name :
             {"org.freedesktop.impl.portal.desktop.wlr", "org.freedesktop.portal.Desktop"}) {
            // gdbus waits up to 10 seconds for the name to have an owner and exits non-zero if it
            // never does.
            if (!Waited({"/usr/bin/gdbus", "wait", "--session", "--timeout", "10", name})) {
                m_why = std::string(name) + " did not appear on the bus";
                return;
            }
        }
        m_ready = true;
    }
    ~PortalDesktop() {
        // Last started, first stopped, so clients go before the bus, PipeWire and the compositor
        // they are connected to.
        for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
            Kill(it->second);
        if (!m_dir.empty()) {
            // The error code keeps a failed removal from throwing out of the destructor.
            std::error_code ec;
            std::filesystem::remove_all(m_dir, ec);
        }
    }
    PortalDesktop(const PortalDesktop&) = delete;
    PortalDesktop& operator=(const PortalDesktop&) = delete;

    bool Ready() const { return m_ready; }
    // The portal's log so far (what it said about a cast it refused).
    std::string PortalLog() const {
        std::ifstream in(m_dir / "xdpw.log");
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    std::string Why() const { return m_why.empty() ? std::string() : m_why + Logs(); }
    const std::map<std::string, std::string>& Env() const { return m_env; }

    // The output filled with "#rrggbb" (swaybg replaced).
    void SetColour(const std::string& colour) {
        // The first call finds no swaybg and just starts one. Later calls end the old process
        // before starting the new, and leave the loop at once because erase invalidates the
        // iterator. The return does not wait for the new colour to be drawn.
        for (auto it = m_children.begin(); it != m_children.end(); ++it)
            if (it->first == "swaybg") {
                Kill(it->second);
                m_children.erase(it);
                break;
            }
        Spawn("swaybg", {"/usr/bin/swaybg", "-c", colour});
    }

private:
    std::string File(const std::string& name, const std::string& text) const {
        std::ofstream(m_dir / name) << text;
        return (m_dir / name).string();
    }
    void Spawn(const std::string& name, std::vector<std::string> args,
               std::map<std::string, std::string> env = {}) {
        // An empty env means the desktop's own. Either way the child sees just these variables and
        // PATH, nothing inherited from the test process.
        if (env.empty())
            env = m_env;
        const std::string log = (m_dir / (name + ".log")).string();
        // argv and envp point into args and vars, which must stay alive and unchanged until the
        // fork.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> vars;
        for (const auto& [k, v] : env)
            vars.push_back(k + "=" + v);
        vars.push_back("PATH=/usr/bin:/bin");
        std::vector<char*> envp;
        for (std::string& v : vars)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            // Opened before setpriv changes the user, so sway keeps writing to a log that root
            // created. Appending keeps the output of earlier processes with the same name, such as
            // a replaced swaybg.
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(out, 1);
            dup2(out, 2);
            setsid();                         // its own group: a stop reaches what it started
            prctl(PR_SET_PDEATHSIG, SIGTERM); // and a test that dies takes it along
            execve(argv[0], argv.data(), envp.data());
            // Reached only if execve failed. _exit skips the exit handlers and stream buffers
            // copied from the test process.
            _exit(127);
        }
        m_children.emplace_back(name, pid);
    }
    static void Kill(pid_t pid) {
        // The negative pid addresses the process group made by setsid. The plain pid covers a
        // child that has not got as far as setsid yet.
        kill(-pid, SIGTERM);
        kill(pid, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // Zero means still running; the pid means it has ended and is now reaped. After 3 seconds
        // SIGKILL follows, and the blocking wait then reaps it.
        while (waitpid(pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(-pid, SIGKILL);
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Polls every 10 ms for up to 10 seconds. On a timeout it stores why as the reason, so the
    // caller only has to return.
    bool WaitFor(const std::filesystem::path& file, const char* why) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(file)) {
            if (std::chrono::steady_clock::now() > end) {
                m_why = why;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // Runs a command to its end and tells whether it exited with 0. It has no time limit of its
    // own, so the command must bring one.
    bool Waited(std::vector<std::string> args) {
        Spawn("wait", std::move(args));
        const pid_t pid = m_children.back().second;
        // Taken off the list because it is reaped here; the destructor must not signal a pid that
        // may since belong to another process.
        m_children.pop_back();
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

public:
    // The last lines of each service's log, for a failure's message.
    std::string Logs() const {
        std::string all;
        for (const char* name : {"sway", "xdpw", "xdp", "pipewire", "wireplumber"}) {
            std::ifstream in(m_dir / (std::string(name) + ".log"));
            std::string text((std::istreambuf_iterator<char>(in)), {});
            // Keeps the last 600 bytes: a log of 1000 is cut from offset 400. A missing log reads
            // as empty and is left out.
            if (text.size() > 600)
                text = text.substr(text.size() - 600);
            if (!text.empty())
                all += std::string("\n--- ") + name + ":\n" + text;
        }
        return all;
    }

private:
    std::filesystem::path m_dir;
    std::map<std::string, std::string> m_env;
    // Holds children not yet reaped, under the names that SetColour searches for and the logs are
    // called after.
    std::vector<std::pair<std::string, pid_t>> m_children; // in the order started
    std::string m_why;
    bool m_ready = false;
};

} // namespace kx::test
