#pragma once

#include "SimProcess.h"
#include "TftpTestClient.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace cpe::e2e {

// The cpe-fileserver of this build: $CPE_BIN_DIR/cpe-fileserver, else the path compiled in.
std::string FileServerPath();

// Bytes that differ from block to block, so a repeated or skipped block shows in a comparison.
Bytes Pattern(std::size_t size);

// A result of a program run to its end.
struct ExitResult {
    int status = -1; // exit code, or 128 + signal
    std::string err; // standard error
};
ExitResult RunToEnd(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);

// A served folder in a fresh temporary directory and the server on kPort over it.
class FileServerTest : public ::testing::Test {
protected:
    static constexpr std::uint16_t kPort = 6969;

    FileServerTest();
    ~FileServerTest() override;

    void SetUp() override;
    void StartServer(const std::vector<std::string>& extra = {});

    std::filesystem::path Write(const std::string& name, const Bytes& bytes);
    // Reads the server's JSON lines until one satisfies `match` (bounded by `timeout`); every line
    // read is kept in events_.
    bool WaitForEvent(const std::function<bool(const nlohmann::json&)>& match,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

    std::filesystem::path root_;   // temporary folder
    std::filesystem::path served_; // root_/served, the folder the server serves
    SimProcess server_{FileServerPath()};
    std::vector<nlohmann::json> events_;
};

} // namespace cpe::e2e
