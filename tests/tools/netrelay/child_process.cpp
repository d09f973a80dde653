/*
 * Starts test children with standard output, and standard error when asked, sent to files, then
 * waits for them, watches them or kills them. Spawn keeps the pid and the output path in a Child.
 * Stop and Terminate reap the child and set its pid to -1, so later calls on that Child return at
 * once. Waits poll every 20 ms until the child ends or a deadline or ProgressWatch gives up. The
 * relay helpers parse the relay's output file: first "relay ports A B", later its name and count
 * pairs.
 */
#include "tests/tools/netrelay/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/udp_socket.h"

// Passed to posix_spawn so that the child inherits this process's environment.
extern char** environ;

Child Spawn(const std::vector<std::string>& args, const std::string& output, const std::string& errors,
            const std::string& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!errors.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    Child child;
    child.output = output;
    // argv[0] is taken as a path, with no search of PATH. On failure the pid stays -1 while output
    // is still set.
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

namespace {

// Waits for the child until `giveUp` says to kill it. A child reaped
// already (waited for before) has no status left to read: -1, never a
// success.
template <class GiveUp>
int WaitUnless(const Child& child, GiveUp giveUp) {
    if (child.pid <= 0) return -1;
    int status = 0;
    // waitpid returns 0 while the child runs and a negative value once it was reaped elsewhere.
    for (pid_t reaped; (reaped = waitpid(child.pid, &status, WNOHANG)) != child.pid;) {
        if (reaped < 0) return -1;
        if (giveUp()) {
            kill(child.pid, SIGKILL);
            // Reaps the killed child so that it does not stay a zombie.
            waitpid(child.pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child ended by a signal counts as -1, like a kill.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

void Stop(Child& child) {
    if (child.pid <= 0) return;
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
    child.pid = -1;
}

int Wait(const Child& child, std::chrono::steady_clock::time_point deadline) {
    return WaitUnless(child, [deadline] { return std::chrono::steady_clock::now() > deadline; });
}

int Terminate(Child& child, std::chrono::steady_clock::time_point deadline) {
    if (child.pid <= 0) return -1;
    kill(child.pid, SIGTERM);
    // Wait reaps the child on both of its paths, so the pid can be dropped whatever it returns.
    const int status = Wait(child, deadline);
    child.pid = -1;
    return status;
}

int Wait(const Child& child, ProgressWatch& watch) {
    return WaitUnless(child, [&watch] { return watch.Stuck(); });
}

bool HasEnded(const Child& child) {
    siginfo_t info{};
    // WNOWAIT leaves the status to be read by a later waitpid. si_pid stays 0 while the child
    // runs, and a failed waitid counts as ended.
    return child.pid <= 0 || waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid != 0;
}

bool WaitForLine(const Child& child, const std::string& log, const std::string& line) {
    ProgressWatch watch({log});
    const auto printed = [&] { return ReadText(log).find(line) != std::string::npos; };
    while (!printed()) {
        // Checks once more, so a line written just before the child ended or went quiet still
        // counts.
        if (watch.Stuck() || HasEnded(child)) return printed();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string ReadText(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

namespace {

bool ReadRelayPorts(const std::string& path, std::string* portA, std::string* portB) {
    std::ifstream file(path);
    std::string word, a, b;
    // The file is read again on each poll, so output that is not yet complete just gives false.
    if (!(file >> word) || word != "relay" || !(file >> word) || word != "ports" || !(file >> a >> b)) return false;
    *portA = a;
    *portB = b;
    return true;
}

}  // namespace

bool WaitForRelayPorts(const Child& relay, std::chrono::steady_clock::time_point limit, std::string* portA,
                       std::string* portB) {
    while (relay.pid > 0 && !ReadRelayPorts(relay.output, portA, portB)) {
        if (std::chrono::steady_clock::now() >= limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child that never started gives false without any wait.
    return relay.pid > 0;
}

std::map<std::string, long> ReadRelayCounts(const Child& relay) {
    std::istringstream text(ReadText(relay.output));
    std::map<std::string, long> counts;
    std::string name;
    // A word with no number after it is skipped: clear() resets the stream and the next word is
    // read as a name. For example, "dropped 3 busiest-second-from-a 57" gives both entries, and a
    // repeated name keeps its last value.
    for (long count = 0; text >> name;) {
        if (text >> count) counts[name] = count;
        else text.clear();
    }
    return counts;
}

long BusiestSecond(const Child& relay) {
    const std::map<std::string, long> counts = ReadRelayCounts(relay);
    long busiest = -1;
    for (const char* side : {"busiest-second-from-a", "busiest-second-from-b"}) {
        // Takes the larger of the two sides, for example 57 and 80 give 80. It stays -1 if neither
        // count was printed.
        if (counts.count(side)) busiest = std::max(busiest, counts.at(side));
    }
    return busiest;
}

std::vector<std::string> FreePorts() {
    auto a = platform::CreateUdpSocket(), b = platform::CreateUdpSocket();
    // Port 0 lets the system choose. Both sockets are open at once, so the two ports differ.
    if (!a->Open(0) || !b->Open(0)) return {};
    return {std::to_string(a->LocalPort()), std::to_string(b->LocalPort())};
}
