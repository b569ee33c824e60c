// task.h: a handler of the rules that waits for the player: it runs at once, up to the first box it
// opens, and goes on from there when the player closes the box. So the rules read step by step, as
// if the box returned only once closed, while the window's event loop goes on meanwhile.
#pragma once

#include <coroutine>
#include <exception>
#include <string>
#include <utility>

namespace pimbolo {

class [[nodiscard]] Task {
public:
    struct promise_type {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        // Kept at its end, so that its owner reads how it ended before letting it go.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // An error ends the handler where it stands, as it would end any other handler; its text is
        // kept for the error box.
        void unhandled_exception() {
            try {
                throw;
            } catch (const std::exception& error) {
                failed = true;
                errorText = error.what();
            }
        }

        bool failed = false;
        std::string errorText;
    };

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Task() {
        if (handle_) handle_.destroy();
    }

    // A handler still waiting in a box.
    bool waiting() const { return handle_ && !handle_.done(); }
    // Goes on from the box it waits in, up to its next box or its end.
    void resume() { handle_.resume(); }
    // The text of the error that ended it, or nullptr.
    const std::string* error() const { return handle_ && handle_.promise().failed ? &handle_.promise().errorText : nullptr; }

private:
    explicit Task(std::coroutine_handle<promise_type> handle) : handle_(handle) {}

    std::coroutine_handle<promise_type> handle_;
};

}  // namespace pimbolo
