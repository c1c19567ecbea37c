#pragma once
// Task failures nobody observed, kept as their messages while it lives in
// place of the handler before it, which it puts back.

#include <exception>
#include <string>
#include <vector>

#include "engine/task/task.h"

namespace eng::test {

class UnobservedFailures {
public:
    UnobservedFailures() {
        previous_ = eng::task::SetUnobservedFailureHandler([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                messages_.push_back(ex.what());
            }
        });
    }
    ~UnobservedFailures() { eng::task::SetUnobservedFailureHandler(std::move(previous_)); }
    UnobservedFailures(const UnobservedFailures&) = delete;
    UnobservedFailures& operator=(const UnobservedFailures&) = delete;

    const std::vector<std::string>& Messages() const { return messages_; }

private:
    std::vector<std::string> messages_;
    eng::task::FailureHandler previous_;
};

}  // namespace eng::test
