#pragma once
// A private X display for tests and benchmarks that need a real window: Xvfb on a free display
// number, started on demand and stopped with the object. Mesa's software renderer draws into it,
// so the results do not depend on the machine's GPU.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

class XvfbDisplay {
  public:
    XvfbDisplay() = default;
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;
    ~XvfbDisplay() { stop(); }

    // Starts Xvfb with one screen of w x h x 24. False with a reason when it cannot.
    bool start(int w, int h, std::string& error) {
        const std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
        for (int n = 71; n < 160; ++n) {
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
            if (std::filesystem::exists(lock) || std::filesystem::exists(sock)) continue;
            const std::string name = ":" + std::to_string(n);
            pid_ = fork();
            if (pid_ == 0) {
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, 1);
                dup2(null, 2);
                execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                       "-noreset", static_cast<char*>(nullptr));
                _exit(127);
            }
            // Ready when a client can connect; gone early when another process took the number.
            for (int tries = 0; tries < 100; ++tries) {
                int status = 0;
                if (waitpid(pid_, &status, WNOHANG) == pid_) {
                    pid_ = -1;
                    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
                        error = "Xvfb is not installed";
                        return false;
                    }
                    break;
                }
                if (Display* d = XOpenDisplay(name.c_str())) {
                    XCloseDisplay(d);
                    name_ = name;
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            stop();
        }
        if (error.empty()) error = "no free X display number for Xvfb";
        return false;
    }

    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        name_.clear();
    }

    const std::string& name() const { return name_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
};
