#pragma once

namespace glimmer {

// Seconds on a monotonic clock. Injected so a run can be replayed frame by
// frame and the frame gate tested without sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() = 0;
};

class SteadyClock final : public Clock {
public:
    double now() override;
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 1000)
        : m_now(start)
    {
    }
    double now() override { return m_now; }
    void set(double t) { m_now = t; }
    void advance(double dt) { m_now += dt; }

private:
    double m_now;
};

} // namespace glimmer
