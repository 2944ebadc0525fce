// A private PulseAudio server for capture tests: its own runtime folder and
// socket, two null sinks at 48 kHz stereo ("kx_sink_a", the default, and
// "kx_sink_b"), killed on destruction. Server() is empty when it did not
// start; the test then skips with Why().
#pragma once

#include "support/process.h"
#include "support/temp_dir.h"

#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kx::test {

// Forks a pulseaudio that listens on a socket in a temporary folder, then runs pactl against that
// socket until it gets an answer. The constructor blocks during this wait and returns normally on
// failure too, so callers must look at Server() before using the object. The address is set before
// the polling and cleared again if it runs out.
class PulseServer {
public:
    PulseServer() {
        const char* binary = "/usr/bin/pulseaudio";
        if (access(binary, X_OK) != 0) {
            m_why = "pulseaudio is not installed";
            return;
        }
        const std::string socket = m_dir / "native";
        const std::string sink = " rate=48000 channels=2 format=s16le";
        m_pid = fork();
        if (m_pid == 0) {
            setenv("HOME", m_dir.Path().c_str(), 1);
            setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
            // Inherited values would tie the child to the user's desktop or to another sound
            // server.
            unsetenv("DISPLAY");
            unsetenv("PULSE_SERVER");
            const std::string native =
                "module-native-protocol-unix auth-anonymous=1 socket=" + socket;
            const std::string a = "module-null-sink sink_name=kx_sink_a" + sink;
            const std::string b = "module-null-sink sink_name=kx_sink_b" + sink;
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            // With -n the default start-up script is skipped, so the modules come from the -L
            // options alone. Staying in the foreground keeps m_pid the process to kill.
            execl(binary, "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                  "--disable-shm=yes", "--use-pid-file=no", "-L", native.c_str(), "-L", a.c_str(),
                  "-L", b.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        m_server = "unix:" + socket;
        // The socket appears some time after the fork, so early calls may fail. 100 tries with 50
        // ms between them give at least 5 seconds.
        for (int i = 0; i < 100; ++i) {
            if (Pactl({"info"}).exitCode == 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        m_why = "pulseaudio did not answer";
        m_server.clear();
    }
    ~PulseServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    const std::string& Server() const { return m_server; }
    const std::string& Why() const { return m_why; }
    // The program path goes in front, so {"info"} runs "/usr/bin/pactl info", with PULSE_SERVER
    // naming this server's socket.
    RunResult Pactl(std::vector<std::string> args) const {
        args.insert(args.begin(), "/usr/bin/pactl");
        return Run(args, {{"PULSE_SERVER", "unix:" + (m_dir / "native")}});
    }

private:
    // Members are destroyed after the destructor's body, so the folder goes only once the server
    // has ended.
    TempDir m_dir;
    pid_t m_pid = -1;
    std::string m_server;
    std::string m_why;
};

} // namespace kx::test
