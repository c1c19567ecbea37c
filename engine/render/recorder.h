#pragma once
// What a module did, in order, for tests and the runner's trace. Bounded: only
// the most recent entries are kept, so a long run does not grow without end.

#include <cstddef>
#include <deque>
#include <utility>

namespace eng::render {

template <typename T>
class Recorder {
  public:
    static constexpr std::size_t kDefaultCapacity = 10000;

    void Add(T entry) {
        entries_.push_back(std::move(entry));
        ++total_;
        while (entries_.size() > capacity_) entries_.pop_front();
    }
    const std::deque<T>& Entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const T& operator[](std::size_t i) const { return entries_[i]; }
    const T& front() const { return entries_.front(); }
    const T& back() const { return entries_.back(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    // Entries ever added, including those dropped.
    std::size_t TotalCount() const { return total_; }
    void Clear() { entries_.clear(); }
    void SetCapacity(std::size_t capacity) {
        capacity_ = capacity;
        while (entries_.size() > capacity_) entries_.pop_front();
    }

  private:
    std::deque<T> entries_;
    std::size_t capacity_ = kDefaultCapacity;
    std::size_t total_ = 0;
};

}  // namespace eng::render
