#pragma once
// Waiting for a WebClient's callbacks in tests: dispatch on this thread until done, bounded in time.

#include <chrono>
#include <functional>
#include <thread>

#include "engine/net/WebClient.h"

namespace nmtest {

// Dispatches finished work until done() holds or maxSeconds of real time have passed.
inline bool pumpUntil(engine::net::WebClient& client, const std::function<bool()>& done,
                      double maxSeconds = 15) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        client.dispatchFinished();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace nmtest
