/*
 * Implements the pages' link and store interfaces by forwarding each call to the process's
 * AcTransmitManage or CSqlManagement, adapting only the shape of the arguments. Lists come back as
 * returned vectors instead of out parameters, an empty search becomes a null pointer, a byte span
 * becomes a pointer and an int length, and a text MAC is wrapped as MacArg::Text. Neither adapter
 * keeps state of its own beyond the references it was built with, apart from the answer book and
 * timing held by PageLinkAdapter.
 */
#include "engine/PageLinkAdapter.h"

#include "link/AcTransmitManage.h"
#include "link/AdapterAddressTable.h"
#include "link/local_adapter.h"
#include "store/CSqlManagement.h"

namespace cpe {

void PageLinkAdapter::RefreshCaptureDevices() {
    link_.RefreshCaptureDevices();
}
void PageLinkAdapter::SendUnmanage() {
    link_.SendUnmanage();
}
void PageLinkAdapter::RemoveSearchedAps() {
    link_.RemoveSearchedAps();
}
void PageLinkAdapter::PurgeStore() {
    link_.PurgeStore();
}
void PageLinkAdapter::SendDiscover() {
    link_.SendDiscover();
}
void PageLinkAdapter::SetFilter(bool on, const MacBytes& mac) {
    link_.SetFilter(on, mac);
}

std::vector<ap_info_stu> PageLinkAdapter::GetSearchedApList(int limit, const std::string& search) {
    std::vector<ap_info_stu> list;
    // An empty search is passed as nullptr rather than as a pointer to an empty string; a
    // non-empty one is passed by address and must outlive the call, which it does.
    link_.GetSearchedApList(list, limit, search.empty() ? nullptr : &search);
    return list;
}

bool PageLinkAdapter::SendPacketMutilcast(const std::string& ip, int msgType,
                                          std::span<const std::uint8_t> payload, const std::string& mac,
                                          bool retransmit) {
    // The span's size is narrowed to int, so a 6-byte payload goes through as data() and 6; an
    // empty span gives size 0.
    return link_.SendPacketMutilcast(ip, msgType, payload.data(), static_cast<int>(payload.size()),
                                     MacArg::Text(mac), retransmit);
}

void PageLinkAdapter::UpdateManageApIp(const std::string& mac, const std::string& ip,
                                       const std::string& newIp) {
    link_.UpdateManageApIp(mac, ip, newIp);
}

bool PageLinkAdapter::SurveyComplete() {
    return link_.survey_complete();
}

// The link's own adapter list is passed through unchanged.
std::vector<LocalAdapter> PageLinkAdapter::GetLocalAdapters() {
    return link_.GetLocalAdapters();
}

std::vector<LocalAdapter> PageLinkAdapter::LeftOutAdapters() {
    // Outside loopback mode nothing is reported as left out.
    if (!link_.loopback()) {
        return {};
    }
    // The system lists Ethernet-type interfaces only, so lo, the one loopback mode uses, is not among them.
    return AcceptedAdapters(EnumerateSystemAdapters());
}

// Each store method's return value and out parameters come straight from CSqlManagement; nothing
// is checked or changed on the way.
bool PageStoreAdapter::GetApInfoList(int sortKey, const std::string& search, int pageSize, int page,
                                     bool ascending, std::vector<ap_info_stu>& list, int& pageCount,
                                     int& onlineCount) {
    return store_.GetApInfoList(sortKey, search, pageSize, page, ascending, list, pageCount, onlineCount);
}

bool PageStoreAdapter::GetApInfo(const std::string& mac, ap_info_stu& record) {
    return store_.GetApInfo(mac, record);
}

bool PageStoreAdapter::GetAllApIp(std::vector<std::string>& ips) {
    return store_.GetAllApIp(ips);
}

bool PageStoreAdapter::IsApBridged(const std::string& mac) {
    return store_.IsApBridged(mac);
}

int PageStoreAdapter::GetApStatus(const std::string& mac) {
    return store_.GetApStatus(mac);
}

// The link's MAC scan check result is passed through unchanged.
MacScanProblem PageLinkAdapter::CheckMacScan() {
    return link_.CheckMacScan();
}

bool PageStoreAdapter::SetApStatus(const std::string& mac, int status) {
    return store_.SetApStatus(mac, status);
}

bool PageStoreAdapter::ResetApUpgradeFail(const std::string& mac) {
    return store_.ResetApUpgradeFail(mac);
}

bool PageStoreAdapter::IsApWaitingUpgrade(const std::string& mac) {
    return store_.IsApWaitingUpgrade(mac);
}

bool PageStoreAdapter::ClearOtherApInfo() {
    return store_.ClearOtherApInfo();
}

bool PageStoreAdapter::GetOtherApList(int sortKey, std::vector<config_otherwl_basic>& list, bool ascending) {
    return store_.GetOtherApList(sortKey, list, ascending);
}

bool PageStoreAdapter::GetOtherApInfo(const std::string& mac, config_otherwl_basic& record) {
    return store_.GetOtherApInfo(mac, record);
}

} // namespace cpe
