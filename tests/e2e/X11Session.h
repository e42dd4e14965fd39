#pragma once
// A private X display for tests and benchmarks that need a real window: Xvfb on a free display
// number, started on demand and stopped with the object, or with the thread that started it if
// that ends first (start it from the main thread). Mesa's software renderer draws into it, so the
// results do not depend on the machine's GPU.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class XvfbDisplay {
  public:
    XvfbDisplay() = default;
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;
    ~XvfbDisplay() { stop(); }

    // Starts Xvfb with one screen of w x h x 24. False with a reason when it cannot. The server
    // picks a free display number itself and reports it (-displayfd), so tests that start at the
    // same moment never share one.
    bool start(int w, int h, std::string& error) {
        const std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
        int fds[2];
        if (pipe(fds) != 0) {
            error = "no pipe for Xvfb";
            return false;
        }
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // The server goes with the test or benchmark that started it, however that ends (a
            // crash, a timeout's SIGKILL, a closed pipe), rather than linger on its display.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The number arrives as a line once the server listens; an early end of the pipe means
        // the server is gone.
        std::string number;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until && number.find('\n') == std::string::npos) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char chunk[32];
            const ssize_t n = read(fds[0], chunk, sizeof chunk);
            if (n <= 0) break;
            number.append(chunk, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        if (number.empty()) {
            int status = 0;
            const bool gone = waitpid(pid_, &status, WNOHANG) == pid_;
            if (gone) pid_ = -1;
            error = gone && WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "Xvfb is not installed"
                                                                            : "Xvfb reported no display";
            stop();
            return false;
        }
        name_ = ":" + number;
        if (Display* d = XOpenDisplay(name_.c_str())) {
            XCloseDisplay(d);
            return true;
        }
        error = "cannot connect to Xvfb on " + name_;
        stop();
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
