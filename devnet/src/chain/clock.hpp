#pragma once
// Time as the network sees it; tests substitute a manual clock to cross epochs instantly.
#include <chrono>
#include <cstdint>

namespace devnet::chain {

class clock {
public:
    virtual ~clock() = default;
    virtual std::int64_t now_ms() const = 0;  // Unix milliseconds
};

class system_clock final : public clock {
public:
    std::int64_t now_ms() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

class manual_clock final : public clock {
public:
    explicit manual_clock(std::int64_t start_ms) : m_now(start_ms) {}
    std::int64_t now_ms() const override { return m_now; }
    void set(std::int64_t ms) { m_now = ms; }
    void advance(std::int64_t ms) { m_now += ms; }

private:
    std::int64_t m_now;
};

}  // namespace devnet::chain
