/*
 * Declares the two adapters the pages use on the link and the store. Each holds a reference to one
 * object, which must outlive it. PageLinkAdapter also carries the answer book and the verification
 * timing, which stay empty until SetAnswers is called after construction; pages read them through
 * answerBook() and verifyTiming().
 */
#pragma once

#include "forms/common/ChangeVerifier.h"
#include "forms/common/bridge_seams.h"
#include "forms/common/page_services.h"

namespace cpe {

// Forward declarations keep the link and store headers out of every page that includes this one;
// the .cpp includes them.
class AcTransmitManage;
class CSqlManagement;

// Every page's link services on the process's link manager (the console's pages and cpe-cli).
class PageLinkAdapter final : public IPageLink, public ILocalAdapterSource {
public:
    // Holds the reference only; the link manager must outlive this adapter.
    explicit PageLinkAdapter(AcTransmitManage& link) : link_(link) {}
    void RefreshCaptureDevices() override;
    void SendUnmanage() override;
    void RemoveSearchedAps() override;
    void PurgeStore() override;
    void SendDiscover() override;
    void SetFilter(bool on, const MacBytes& mac) override;
    std::vector<ap_info_stu> GetSearchedApList(int limit, const std::string& search) override;
    bool SendPacketMutilcast(const std::string& ip, int msgType, std::span<const std::uint8_t> payload,
                             const std::string& mac, bool retransmit) override;
    void UpdateManageApIp(const std::string& mac, const std::string& ip, const std::string& newIp) override;
    bool SurveyComplete() override;
    MacScanProblem CheckMacScan() override;
    std::vector<LocalAdapter> GetLocalAdapters() override;
    std::vector<LocalAdapter> LeftOutAdapters() override;

    // The book the link's answers are recorded in, and the link's waits.
    void SetAnswers(const AnswerBook* answers, VerifyTiming timing) {
        // The book is not owned; a null pointer makes answerBook() return null, which pages read
        // as "no verification possible".
        answers_ = answers;
        timing_ = timing;
    }
    // Null until SetAnswers is called with a book.
    const AnswerBook* answerBook() const override { return answers_; }
    VerifyTiming verifyTiming() const override { return timing_; }

private:
    AcTransmitManage& link_;
    const AnswerBook* answers_ = nullptr;
    // Default-constructed until SetAnswers replaces it.
    VerifyTiming timing_;
};

// The list queries and the survey table on the process's store.
class PageStoreAdapter final : public IDeviceListStore, public IDeviceStatusStore, public ISurveyStore {
public:
    // Holds the reference only; the store must outlive this adapter.
    explicit PageStoreAdapter(CSqlManagement& store) : store_(store) {}
    bool GetApInfoList(int sortKey, const std::string& search, int pageSize, int page, bool ascending,
                       std::vector<ap_info_stu>& list, int& pageCount, int& onlineCount) override;
    bool GetApInfo(const std::string& mac, ap_info_stu& record) override;
    bool GetAllApIp(std::vector<std::string>& ips) override;
    bool IsApBridged(const std::string& mac) override;
    int GetApStatus(const std::string& mac) override;
    bool ResetApUpgradeFail(const std::string& mac) override;
    bool IsApWaitingUpgrade(const std::string& mac) override;
    bool SetApStatus(const std::string& mac, int status) override;
    bool ClearOtherApInfo() override;
    bool GetOtherApList(int sortKey, std::vector<config_otherwl_basic>& list, bool ascending) override;
    bool GetOtherApInfo(const std::string& mac, config_otherwl_basic& record) override;

private:
    CSqlManagement& store_;
};

} // namespace cpe
