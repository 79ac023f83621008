#pragma once

#include "forms/common/page_services.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace cpe {

// One request a form handed to the link.
struct SentRequest {
    std::string ip;
    int type = 0;
    std::vector<std::uint8_t> payload;
    std::string mac;
    std::chrono::steady_clock::time_point at;
};

// The pages' link as a command gives it to the forms: every request is written down, and passed
// on to the real link unless this is a dry run.
class RecordingLink final : public IPageLink {
public:
    RecordingLink(IPageLink& link, bool forward) : link_(link), forward_(forward) {}

    void SendUnmanage() override;
    void SendDiscover() override;
    void RefreshCaptureDevices() override;
    void RemoveSearchedAps() override;
    void PurgeStore() override;
    void SetFilter(bool on, const MacBytes& mac) override;
    std::vector<ap_info_stu> GetSearchedApList(int limit, const std::string& search) override;
    bool SendPacketMutilcast(const std::string& ip, int msgType, std::span<const std::uint8_t> payload,
                             const std::string& mac, bool retransmit) override;
    void UpdateManageApIp(const std::string& mac, const std::string& ip, const std::string& newIp) override;

    const AnswerBook* answerBook() const override { return link_.answerBook(); }
    VerifyTiming verifyTiming() const override { return link_.verifyTiming(); }

    std::vector<SentRequest> Sent() const;

private:
    IPageLink& link_;
    bool forward_;
    mutable std::mutex mutex_;
    std::vector<SentRequest> sent_;
};

} // namespace cpe
