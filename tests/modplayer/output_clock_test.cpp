// The output clock against a simulated device whose queue is known at every callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/modplayer/output_clock.h"

namespace {

constexpr uint32_t rate = 44100;
constexpr double buffer = 1024; // frames the callback mixes each time

// A device that holds `capacity` frames and plays them at its own rate (off by `ppm` against the
// wall clock); the mixing thread calls back whenever one buffer fits, `late` seconds after that
// at worst (scheduling), and once stalls for `stall` seconds.
struct SimulatedDevice {
    double capacity = 3 * buffer;
    double ppm = 0;
    double late = 0;
    double stallAt = -1, stall = 0;

    // Runs `seconds` of wall time; after `settle` seconds, checks the estimate at each callback
    // against the frames really queued ahead of it. Returns the largest error in milliseconds.
    double run(double seconds, double settle = 3.0) {
        OutputClock clock;
        outputClockStart(clock, rate);
        double t = 0, queued = 0, mixed = 0, worst = 0;
        uint64_t callbacks = 0;
        const double playRate = rate * (1 + ppm * 1e-6);
        while (t < seconds) {
            outputClockCallback(clock, int64_t(std::llround(t * 1e9)), uint64_t(mixed));
            if (t >= settle) worst = std::max(worst, std::fabs(clock.queued - queued) / rate * 1e3);
            queued += buffer;
            mixed += buffer;
            // Until the next callback: wait for room, wake a little late now and then.
            double wait = std::max(0.0, (queued + buffer - capacity) / playRate);
            wait += late * double(callbacks++ % 7) / 6.0;
            if (stallAt >= 0 && t >= stallAt) {
                wait += stall;
                stallAt = -1;
            }
            // The device plays what it holds and then silence, which delays what comes later.
            queued = std::max(0.0, queued - wait * playRate);
            t += wait;
        }
        return worst;
    }
};

TEST(OutputClock, MeasuresTheQueueAheadOfEachMix) {
    struct Case {
        const char* what;
        SimulatedDevice device;
        double seconds;
    } cases[] = {
        {"two buffers queued", {}, 60},
        {"a deeper queue", {.capacity = 6 * buffer}, 60},
        {"late wake-ups", {.late = 0.004}, 60},
        {"a device clock 100 ppm fast, for an hour", {.ppm = 100}, 3600},
        {"a device clock 100 ppm slow, for an hour", {.ppm = -100}, 3600},
    };
    for (Case& c : cases)
        EXPECT_LT(c.device.run(c.seconds), 1.0) << c.what;
}

TEST(OutputClock, RecoversFromAnOutputThatRanDry) {
    // The mixer stalls for 200 ms at 30 s: the device runs dry and plays everything after it
    // later than before. Within a few seconds the estimate is back on the real queue.
    SimulatedDevice device{.stallAt = 30, .stall = 0.2};
    EXPECT_LT(device.run(90, 31), 1.0);
}

TEST(OutputClock, TheFirstCallbacksFillTheQueueAtOnce) {
    OutputClock clock;
    outputClockStart(clock, rate);
    for (uint64_t mixed : {0, 1024, 2048}) {
        outputClockCallback(clock, 1000, mixed);
        EXPECT_EQ(clock.queued, double(mixed));
    }
    // One buffer's time later the device has played one buffer.
    outputClockCallback(clock, 1000 + int64_t(1024.0 / rate * 1e9), 3072);
    EXPECT_NEAR(clock.queued, 2048, 1);
}

} // namespace
