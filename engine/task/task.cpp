/*
 * Deals with what tasks leave behind when they complete: failures nobody read, exceptions thrown
 * by continuations, and the joining of several void tasks into one. StateBase calls
 * ReportUnobservedFailure from its destructor and RunContinuation for each callback, so both are
 * noexcept and swallow what a handler or the log throws.
 */
#include "engine/task/task.h"

#include "engine/log/log.h"

#include <stdexcept>
#include <string>

namespace eng::task {

namespace {

std::string Describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

void LogUnobserved(std::exception_ptr error) { log::Error("unobserved task failure: {}", Describe(error)); }

FailureHandler& Handler() {
    static FailureHandler handler = LogUnobserved;
    return handler;
}

}  // namespace

FailureHandler SetUnobservedFailureHandler(FailureHandler handler) {
    auto previous = std::move(Handler());
    Handler() = handler ? std::move(handler) : FailureHandler(LogUnobserved);
    return previous;
}

void ReportUnobservedFailure(std::exception_ptr error) noexcept {
    try {
        // Works on a copy, since the handler may replace itself through
        // SetUnobservedFailureHandler while it runs.
        auto handler = Handler();
        handler(error);
    } catch (...) {
        // A failing handler has nowhere left to report to.
    }
}

void detail::RunContinuation(const std::function<void()>& fn) noexcept {
    try {
        fn();
    } catch (...) {
        try {
            log::Error("a task continuation failed: {}", Describe(std::current_exception()));
        } catch (...) {
        }
    }
}

Task<void> WhenAll(std::vector<Task<void>> tasks) {
    struct Gather {
        TaskCompletionSource<void> source;
        std::size_t left = 0;
    };
    auto gather = std::make_shared<Gather>();
    gather->left = tasks.size();
    // With no tasks the loop adds no continuation that could complete the result.
    if (tasks.empty()) gather->source.TrySetResult();
    auto result = gather->source.GetTask();
    for (auto& t : tasks) {
        t.OnCompleted([gather, t] {
            // Failure() also marks `t` as observed, so a second failure, which TrySetFailure
            // ignores, is not reported either.
            if (auto error = t.Failure()) {
                gather->source.TrySetFailure(error);
                return;
            }
            // A failed task never gets here: of 3 tasks with one failure, `left` stops at 1.
            if (--gather->left == 0) gather->source.TrySetResult();
        });
    }
    return result;
}

}  // namespace eng::task
