#pragma once
// A devnet process started for one test on a free port, stopped (SIGTERM) when the test ends.
#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devnet::testing {

class devnet_process {
public:
    explicit devnet_process(std::vector<std::string> extra_args = {});
    ~devnet_process();
    devnet_process(const devnet_process&) = delete;
    devnet_process& operator=(const devnet_process&) = delete;

    unsigned short port() const { return m_port; }
    // devnet's controls (/devnet/...), on a port of their own.
    unsigned short admin_port() const { return m_admin_port; }
    // Games' own origin; 0 unless started with --games-port.
    unsigned short games_port() const { return m_games_port; }
    pid_t pid() const { return m_pid; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // Sends SIGTERM and waits; the exit status as from waitpid, or -1 on a timeout.
    int stop();
    std::string output();

private:
    pid_t m_pid = -1;
    int m_stdout = -1;
    unsigned short m_port = 0;
    unsigned short m_admin_port = 0;
    unsigned short m_games_port = 0;
    std::thread m_reader;
    std::mutex m_mutex;
    std::string m_output;
};

}  // namespace devnet::testing
