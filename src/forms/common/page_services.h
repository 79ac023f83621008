#pragma once

#include "forms/common/IDeviceLink.h"
#include "link/ap_info.h"
#include "link/local_adapter.h"
#include "link/packet.h" // MacBytes

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What every page and its dialogs use of the link manager, the store and the window around them.
// Forms take these in their constructors, so tests hand them fakes; the programs wire them to
// AcTransmitManage and CSqlManagement (PageLinkAdapter) and to the Qt views (QtPageServices).
namespace cpe {

// One ticked grid row queued for a batch operation.
struct SelectionRecord {
    std::string ip;  // address text
    std::string mac; // MAC text
    int type = 0;    // type code from the row's model name
};

// Devices found by discovery whose report is not stored yet: the rows a list shows after the
// stored ones. `search` empty: no filter; otherwise in the console code page, like the records.
class ISearchedDevices {
public:
    virtual ~ISearchedDevices() = default;
    virtual std::vector<ap_info_stu> GetSearchedApList(int limit, const std::string& search) = 0;
};

class AnswerBook;

// How long a change's verification waits: one request's retry budget (every retransmission and
// a margin), the pause between report requests, and an overall wait that replaces the
// verification's own.
struct VerifyTiming {
    std::chrono::milliseconds retryBudget{0};
    std::chrono::milliseconds interval{0};
    std::chrono::milliseconds overrideWait{0}; // 0: the verification's wait
};

// The link manager as the pages use it (the wait dialog's part is IDeviceLink).
class IPageLink : public IDeviceLink, public ISearchedDevices {
public:
    // The devices' answers, for verifying a change against a fresh report; a link that keeps
    // none returns nullptr and changes go unverified.
    virtual const AnswerBook* answerBook() const { return nullptr; }
    // How long a verification waits on this link (set with answerBook).
    virtual VerifyTiming verifyTiming() const { return {}; }
    virtual void RefreshCaptureDevices() = 0;
    virtual void RemoveSearchedAps() = 0;
    virtual void PurgeStore() = 0;
    virtual void SetFilter(bool on, const MacBytes& mac) = 0;
    virtual bool SendPacketMutilcast(const std::string& ip, int msgType,
                                     std::span<const std::uint8_t> payload, const std::string& mac,
                                     bool retransmit) = 0;
    virtual void UpdateManageApIp(const std::string& mac, const std::string& ip,
                                  const std::string& newIp) = 0;
    // True once the last datagram of the answer to the latest survey request has been stored.
    virtual bool SurveyComplete() { return false; }
    // Why a MAC scan could not reach its device (asked before anything is cleared).
    virtual MacScanProblem CheckMacScan() { return MacScanProblem::kNone; }
};

// The store's list queries. `search` is UTF-8, like the texts the store keeps.
class IDeviceListStore {
public:
    virtual ~IDeviceListStore() = default;
    virtual bool GetApInfoList(int sortKey, const std::string& search, int pageSize, int page, bool ascending,
                               std::vector<ap_info_stu>& list, int& pageCount, int& onlineCount) = 0;
    virtual bool GetApInfo(const std::string& mac, ap_info_stu& record) = 0;
    // The address texts of every stored device (the IP tab's duplicate test); a store that cannot
    // tell returns false.
    virtual bool GetAllApIp(std::vector<std::string>& ips) {
        ips.clear();
        return false;
    }
};

// The store's status reads and writes of the reboot, restore and upgrade pages.
class IDeviceStatusStore {
public:
    virtual ~IDeviceStatusStore() = default;
    // True when the device is an access point with a station bridged to it.
    virtual bool IsApBridged(const std::string& mac) = 0;
    // The stored status code; 0 for a device no longer in the store.
    virtual int GetApStatus(const std::string& mac) = 0;
    // A device left at "Upgrade fail" returns to "Online" before it is asked again.
    virtual bool ResetApUpgradeFail(const std::string& mac) = 0;
    // True while the device has status "Upgrade wait".
    virtual bool IsApWaitingUpgrade(const std::string& mac) = 0;
    // Sets the stored status code (a new bridge attempt starts from "Online", so its answer shows
    // as a change); false when the store cannot.
    virtual bool SetApStatus(const std::string& mac, int status) {
        (void)mac;
        (void)status;
        return false;
    }
};

// The PC's adapters as the link sees them.
class ILocalAdapterSource {
public:
    virtual ~ILocalAdapterSource() = default;
    // The usable adapters; refreshes the link's address table as a side effect.
    virtual std::vector<LocalAdapter> GetLocalAdapters() = 0;
    // Usable adapters of the system that the link does not use (loopback mode); empty otherwise.
    virtual std::vector<LocalAdapter> LeftOutAdapters() = 0;
};

enum class MessageIcon { None, Warning, Question };

// Operator messages: `text` is the English key, translated by the implementation. Page-level
// refusals pass an empty caption; the dialogs' validation messages the application's title.
class IOperatorMessages {
public:
    virtual ~IOperatorMessages() = default;
    virtual void ShowMessage(const std::string& text, MessageIcon icon, bool applicationCaption) = 0;
    // A confirmation with OK and Cancel (question icon, empty caption); true only for OK. Without
    // an answer the operation does not happen.
    virtual bool Confirm(const std::string& text) {
        (void)text;
        return false;
    }
};

// The page container and main window around a page.
class IPageHost {
public:
    virtual ~IPageHost() = default;
    virtual void SetNavigationEnabled(bool enabled) = 0;
    virtual void SetAutoRefresh(bool enabled) = 0;
};

// The page's timers by their identifiers; a view maps them to QTimer, tests record them.
class IPageTimers {
public:
    virtual ~IPageTimers() = default;
    virtual void StartTimer(int id, int periodMs, bool singleShot) = 0;
    virtual void KillTimer(int id) = 0;
};

// The search sequence that starts every discovery (the status page's Search and MAC scan, and
// cpe-cli): the MAC filter, fresh capture devices, release and forget what the last search found,
// then the first discovery pass.
void BeginDiscovery(IPageLink& link, bool macFilter, const MacBytes& mac);

} // namespace cpe
