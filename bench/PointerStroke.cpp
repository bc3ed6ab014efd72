// Measures what a brush stroke costs a program on a real X server: presses the
// left button at a point of the screen, sends pointer moves with XTest at a
// given rate, back and forth along a horizontal line, and reads the server's
// screen damage (XDamage on the root window) as it comes. Prints the latency
// from sending each move to the next damage of the screen (median and 95th
// percentile), the time from the last move until the screen is still, the
// damage events seen, and each given process's CPU time per move (all its
// threads, press to still, from schedstat: nanoseconds, where /proc/PID/stat
// counts 10 ms ticks). It lets the screen go still before each step.
//
//   tervale_pointer_stroke --x X --y Y [--rate HZ] [--moves N] [--step PX]
//                          [--width PX] [--pid PID]... [--checksum X Y W H]
//
// X, Y: where the stroke begins, in screen pixels; HZ moves a second (125, a
// mouse; 1000, a gaming mouse or a pen), 0 for as fast as the server takes
// them; N moves (500) of PX pixels (2) within a line PX long (300).
// --checksum prints a hash of the screen's W × H pixels at X, Y after the
// release, to compare what two builds left for the same stroke. It works on
// the display DISPLAY names and moves its pointer. For the editor: run it on
// Xvfb (1366x768x24) with a window manager, open a level, choose the landscape
// tool, and start the stroke over the map's picture (xwininfo on the main
// window gives where it is); pass the editor's and the server's PIDs.
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>
#include <sys/types.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

struct Options {
    int x = -1, y = -1, rate = 125, moves = 500, step = 2, width = 300;
    int area[4] = {0, 0, 0, 0}; // x, y, width, height to hash at the end
    std::vector<pid_t> pids;
};

// The CPU time of all of a process's threads so far, in nanoseconds.
double CpuNs(pid_t pid)
{
    double total = 0;
    std::error_code gone;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", gone)) {
        std::ifstream stat(task.path() / "schedstat");
        double onCpu = 0;
        stat >> onCpu;
        total += onCpu;
    }
    return total;
}

class Screen {
public:
    explicit Screen(xcb_connection_t* connection) : m_connection(connection)
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr));
        m_damage = xcb_generate_id(connection);
        xcb_damage_create(connection, m_damage, m_root, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(connection);
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
        m_damageEvent = static_cast<std::uint8_t>(damage->first_event + XCB_DAMAGE_NOTIFY);
    }

    void Pointer(std::uint8_t type, std::uint8_t detail, int x, int y)
    {
        xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, m_root, static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(y), 0);
        xcb_flush(m_connection);
    }

    // Reads the damage the server reported until the deadline, noting when
    // each event arrived.
    void ReadUntil(Clock::time_point deadline)
    {
        pollfd socket{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                if ((event->response_type & 0x7f) == m_damageEvent) {
                    // Reported once until taken away: one event a flush.
                    Damage.push_back(Clock::now());
                    xcb_damage_subtract(m_connection, m_damage, XCB_NONE, XCB_NONE);
                    xcb_flush(m_connection);
                }
                free(event);
            }
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                return;
            }
            const timespec wait{static_cast<time_t>(left.count() / 1000000),
                                static_cast<long>(left.count() % 1000000) * 1000};
            ppoll(&socket, 1, &wait, nullptr);
        }
    }

    // Waits until no damage came for the quiet time; returns the last damage.
    Clock::time_point Settle(Ms quiet)
    {
        for (;;) {
            const std::size_t seen = Damage.size();
            ReadUntil(Clock::now() + std::chrono::duration_cast<Clock::duration>(quiet));
            if (Damage.size() == seen) {
                return Damage.empty() ? Clock::time_point() : Damage.back();
            }
        }
    }

    std::uint64_t Checksum(int x, int y, int width, int height)
    {
        const auto cookie = xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, static_cast<std::int16_t>(x),
                                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                                          static_cast<std::uint16_t>(height), ~0u);
        const std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> image(
            xcb_get_image_reply(m_connection, cookie, nullptr), &free);
        std::uint64_t hash = 14695981039346656037ull; // FNV-1a
        const std::uint8_t* bytes = image ? xcb_get_image_data(image.get()) : nullptr;
        for (int at = 0; image && at < xcb_get_image_data_length(image.get()); ++at) {
            hash = (hash ^ bytes[at]) * 1099511628211ull;
        }
        return hash;
    }

    std::vector<Clock::time_point> Damage;

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_damage_damage_t m_damage = 0;
    std::uint8_t m_damageEvent = 0;
};

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
}

bool Parse(int argc, char** argv, Options& options)
{
    const std::pair<const char*, std::vector<int*>> names[] = {
        {"--x", {&options.x}},
        {"--y", {&options.y}},
        {"--rate", {&options.rate}},
        {"--moves", {&options.moves}},
        {"--step", {&options.step}},
        {"--width", {&options.width}},
        {"--checksum", {&options.area[0], &options.area[1], &options.area[2], &options.area[3]}},
    };
    for (int at = 1; at < argc;) {
        const std::string name = argv[at++];
        if (name == "--pid" && at < argc) {
            options.pids.push_back(std::atoi(argv[at++]));
            continue;
        }
        const auto* known =
            std::find_if(std::begin(names), std::end(names), [&](const auto& n) { return name == n.first; });
        if (known == std::end(names) || at + static_cast<int>(known->second.size()) > argc) {
            return false;
        }
        for (int* value : known->second) {
            *value = std::atoi(argv[at++]);
        }
    }
    return options.x >= 0 && options.y >= 0 && options.moves > 0 && options.step > 0 && options.width >= options.step;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s --x X --y Y [--rate HZ] [--moves N] [--step PX] [--width PX] [--pid PID]... "
                     "[--checksum X Y W H]\n",
                     argv[0]);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) || !xcb_get_extension_data(connection, &xcb_damage_id)->present ||
        !xcb_get_extension_data(connection, &xcb_test_id)->present) {
        std::fprintf(stderr, "no X display with XTest and XDamage\n");
        return 1;
    }
    Screen screen(connection);
    const Ms quiet(200);
    screen.Pointer(XCB_MOTION_NOTIFY, 0, options.x, options.y);
    screen.Settle(quiet);
    screen.Pointer(XCB_BUTTON_PRESS, 1, options.x, options.y);
    screen.Settle(quiet);

    std::vector<double> cpuBefore;
    for (const pid_t pid : options.pids) {
        cpuBefore.push_back(CpuNs(pid));
    }
    screen.Damage.clear();
    std::vector<Clock::time_point> sent;
    const auto start = Clock::now();
    int offset = 0, direction = 1;
    for (int move = 0; move < options.moves; ++move) {
        if (options.rate > 0) {
            screen.ReadUntil(start + std::chrono::duration_cast<Clock::duration>(Ms(1000.0 * move / options.rate)));
        }
        if (offset + direction * options.step < 0 || offset + direction * options.step > options.width) {
            direction = -direction;
        }
        offset += direction * options.step;
        sent.push_back(Clock::now());
        screen.Pointer(XCB_MOTION_NOTIFY, 0, options.x + offset, options.y);
    }
    const Clock::time_point still = std::max(screen.Settle(quiet), sent.back());

    // Each move's latency: to the first damage that arrived after it was sent.
    std::vector<double> latencies;
    for (const Clock::time_point at : sent) {
        const auto next = std::upper_bound(screen.Damage.begin(), screen.Damage.end(), at);
        if (next != screen.Damage.end()) {
            latencies.push_back(Ms(*next - at).count());
        }
    }
    std::printf("moves %d at %d Hz, sent in %.1f ms; damage events %zu\n", options.moves, options.rate,
                Ms(sent.back() - start).count(), screen.Damage.size());
    std::printf("latency to the next damage: median %.3f ms, p95 %.3f ms (%zu moves followed by damage)\n",
                Percentile(latencies, 0.5), Percentile(latencies, 0.95), latencies.size());
    std::printf("still after the last move: %.3f ms\n", Ms(still - sent.back()).count());
    for (std::size_t at = 0; at < options.pids.size(); ++at) {
        std::printf("cpu per move, pid %d: %.1f us\n", options.pids[at],
                    (CpuNs(options.pids[at]) - cpuBefore[at]) / 1000.0 / options.moves);
    }
    screen.Pointer(XCB_BUTTON_RELEASE, 1, options.x + offset, options.y);
    screen.Settle(quiet);
    if (options.area[2] > 0 && options.area[3] > 0) {
        std::printf("checksum %016llx\n", static_cast<unsigned long long>(screen.Checksum(
                                              options.area[0], options.area[1], options.area[2], options.area[3])));
    }
    xcb_disconnect(connection);
    return 0;
}
