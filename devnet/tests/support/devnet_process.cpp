/*
 * Runs the devnet binary as a child process for one test and learns its ports from what it prints.
 * The constructor forks and execs the binary with its stdout on a pipe and reads until the ready
 * line appears. It then hands the pipe to a reader thread that appends the rest of the output to a
 * mutex-guarded string, which output() copies under the same mutex. stop() ends the child, and the
 * destructor calls it before joining the reader, whose loop ends when read returns no more data.
 */
#include "support/devnet_process.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <stdexcept>

namespace devnet::testing {

devnet_process::devnet_process(std::vector<std::string> extra_args) {
    // Port 0 and an in-memory data store come before the extra arguments; the port actually bound
    // is read back from the ready line below.
    std::vector<std::string> args{DEVNET_BINARY, "--port", "0", "--data", ":memory:"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    m_pid = fork();
    // In the child, stdout is pointed at the pipe's write end and both original descriptors are
    // closed. If execv fails, _exit(127) ends the child without running the parent's atexit
    // handlers or destructors.
    if (m_pid == 0) {
        dup2(pipe_fds[1], STDOUT_FILENO);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes its write end; otherwise read could not see end of file after the child
    // exits.
    close(pipe_fds[1]);
    m_stdout = pipe_fds[0];

    // Wait for the ready line, then keep draining so the process never blocks on a full pipe.
    std::string buffer;
    std::regex ready(R"(devnet listening on http://127\.0\.0\.1:(\d+))");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::smatch m;
    // A line can arrive split across reads, so the pattern is searched over the whole accumulated
    // buffer each time; the deadline is checked before each read.
    while (!std::regex_search(buffer, m, ready)) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("devnet did not start: " + buffer);
        char chunk[512];
        auto n = read(m_stdout, chunk, sizeof chunk);
        // A read of 0 means the child closed its stdout, as it does when execv failed and it
        // exited with 127.
        if (n <= 0) throw std::runtime_error("devnet exited before it was ready: " + buffer);
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    m_port = static_cast<unsigned short>(std::stoi(m[1].str()));
    // The other ports are printed before the ready line.
    auto port_named = [&buffer](const char* what) -> unsigned short {
        std::smatch found;
        std::regex line(std::string("devnet ") + what + R"( on http://127\.0\.0\.1:(\d+))");
        return std::regex_search(buffer, found, line) ? static_cast<unsigned short>(std::stoi(found[1].str())) : 0;
    };
    m_admin_port = port_named("admin");
    m_games_port = port_named("games");
    // Seeds the shared output with the startup text before the reader thread starts, so output()
    // includes it.
    m_output = buffer;
    m_reader = std::thread([this] {
        char chunk[512];
        ssize_t n;
        while ((n = read(m_stdout, chunk, sizeof chunk)) > 0) {
            std::lock_guard lock(m_mutex);
            m_output.append(chunk, static_cast<std::size_t>(n));
        }
    });
}

int devnet_process::stop() {
    // -1 when there is no child to signal, including on a second call.
    if (m_pid <= 0) return -1;
    kill(m_pid, SIGTERM);
    int status = -1;
    // Polls 100 times at 20 ms, about two seconds, before SIGKILL; the forced path still reaps the
    // child but reports -1.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return -1;
}

std::string devnet_process::output() {
    std::lock_guard lock(m_mutex);
    return m_output;
}

devnet_process::~devnet_process() {
    stop();
    // Joined only after stop(): the reader stays in read until the child's exit closes the pipe.
    if (m_reader.joinable()) m_reader.join();
    if (m_stdout >= 0) close(m_stdout);
}

}  // namespace devnet::testing
