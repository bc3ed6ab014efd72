// Times a program from its start to the moment its window is shown and
// drawn, on an X display, by watching the screen rather than the program:
//
//   tervale_window_settle [--quiet MS] COMMAND [ARGS...]
//
// It subscribes to the damage (every drawing) of the root window and to the
// mapping of top-level windows, then starts COMMAND. Once a top-level window
// is mapped and the screen has stayed still for the quiet period (1000 ms by
// default), it prints "<ms> <rss-kib>": the milliseconds from just before the
// command's start to the last drawing seen, and the command's resident memory
// (VmRSS) then. Then it kills the command and whatever it started.
//
// Drawings at most SmallSide pixels wide or high (a blinking text caret) are
// left out, so they cannot keep the clock running. With SETTLE_TRACE set in
// the environment every map and drawing is listed on standard error.
// bench/startup --peer runs it for both programs it compares.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int SmallSide = 4; // pixels: a caret's width, at most
constexpr auto Deadline = std::chrono::seconds(60);

[[noreturn]] void Fail(const char* message)
{
    std::fprintf(stderr, "tervale_window_settle: %s\n", message);
    std::exit(1);
}

// The process's resident memory in KiB, from /proc/PID/status; 0 when unread.
long ResidentKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    auto quiet = std::chrono::milliseconds(1000);
    if (argc > 2 && std::strcmp(argv[1], "--quiet") == 0) {
        quiet = std::chrono::milliseconds(std::atoi(argv[2]));
        first = 3;
    }
    if (first >= argc) {
        Fail("usage: tervale_window_settle [--quiet MS] COMMAND [ARGS...]");
    }

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        Fail("cannot open the display");
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
    if (damage == nullptr || damage->present == 0) {
        Fail("the display has no DAMAGE extension");
    }
    // The version must be asked for before the extension takes requests.
    std::free(xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_damage_create(connection, xcb_generate_id(connection), root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // A round trip: both subscriptions hold before the command starts.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // The reply came after the report of the whole screen a new damage
    // subscription begins with; it is no drawing of the command's.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        std::free(event);
    }

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child < 0) {
        Fail("cannot fork");
    }
    if (child == 0) {
        close(xcb_get_file_descriptor(connection));
        setpgid(0, 0); // a group of its own, so that whatever it starts ends with it
        execvp(argv[first], argv + first);
        std::perror(argv[first]);
        _exit(127);
    }

    const bool trace = std::getenv("SETTLE_TRACE") != nullptr; // every event counted, on standard error
    bool mapped = false;
    Clock::time_point lastDrawing = start;
    for (;;) {
        while (const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{xcb_poll_for_event(connection),
                                                                                      &std::free}) {
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
                if (map->override_redirect == 0) { // a top-level window, not a menu or tooltip
                    mapped = true;
                    lastDrawing = Clock::now();
                    if (trace) {
                        std::fprintf(stderr, "%.1f ms: window %u mapped\n", Milliseconds(lastDrawing - start),
                                     map->window);
                    }
                }
            } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
                const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event.get());
                const Clock::time_point now = Clock::now();
                const bool counted = notify->area.width > SmallSide && notify->area.height > SmallSide;
                if (counted) {
                    lastDrawing = now;
                }
                if (trace) {
                    std::fprintf(stderr, "%.1f ms: %dx%d at %d,%d%s\n", Milliseconds(now - start), notify->area.width,
                                 notify->area.height, notify->area.x, notify->area.y, counted ? "" : " (left out)");
                }
            }
        }
        if (xcb_connection_has_error(connection) != 0) {
            Fail("lost the display");
        }
        const Clock::time_point now = Clock::now();
        if (mapped && now - lastDrawing >= quiet) {
            break;
        }
        if (now - start > Deadline) {
            kill(-child, SIGKILL);
            Fail("no window settled within a minute");
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            kill(-child, SIGKILL);
            Fail("the command ended before its window settled");
        }
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&descriptor, 1, 50);
    }

    const long rss = ResidentKib(child);
    std::printf("%.2f %ld\n", Milliseconds(lastDrawing - start), rss);
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
    xcb_disconnect(connection);
    return 0;
}
