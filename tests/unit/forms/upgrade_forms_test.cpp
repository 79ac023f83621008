/*
 * Drive the maintenance page's upgrade action and the CUpgradeConfigForm dialog against fakes for
 * the link, status store, messages, timers and file server, with a real firmware file on disk.
 * Ticks are delivered by calling OnTimer by hand, so each test picks exactly how many ticks of
 * which timer pass, and work handed to the form's worker is awaited with Join before the link is
 * read. The dialog runs Start (file checks, confirmation, server start), a wait for the server,
 * batches of ten requests of type 11 each followed by a wait on the status store, then a second
 * timed phase that ends with an outcome.
 */
#include "forms/maintenance/CUpgradeConfigForm.h"
#include "forms/maintenance/MaintenancePageForm.h"
#include "status_fakes.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

// The upgrade page's selection rule and the upgrade dialog's form: models, file checks, the
// payload, the file server and the tick schedule of both phases.
namespace cpe {
namespace {

using namespace cpe::test;
using Form = CUpgradeConfigForm;

// Start moves straight to Starting or Failed according to startResult; tests then set current by
// hand to Ready or Failed to stand for the server's later states.
class FakeFileServer final : public IFileServer {
public:
    std::vector<std::string> started;
    int stops = 0;
    bool startResult = true;
    State current = State::Stopped;
    Failure why;
    std::map<std::string, FileTransfer> transfers;

    bool Start(const std::string& folder) override {
        started.push_back(folder);
        current = startResult ? State::Starting : State::Failed;
        return startResult;
    }
    void Stop() override {
        ++stops;
        current = State::Stopped;
    }
    State state() const override { return current; }
    Failure failure() const override { return why; }
    // Transfers are looked up by device IP; an IP without an entry yields no transfer.
    std::optional<FileTransfer> Transfer(const std::string& ip) const override {
        auto it = transfers.find(ip);
        return it == transfers.end() ? std::nullopt : std::optional<FileTransfer>(it->second);
    }
    // Only Starting and Ready count as running, so Failed and Stopped both read as down.
    bool running() const { return current == State::Starting || current == State::Ready; }
};

// IP and MAC come from the fake device record numbered n, so entries match the rows the fakes
// build for the same n and type.
SelectionRecord Entry(int n, int type) {
    const ap_info_stu r = Device(n, type);
    return {r.ip(), r.mac(), type};
}

// Devices are numbered from 1, all of one type, 5 unless given.
std::vector<SelectionRecord> Entries(int count, int type = 5) {
    std::vector<SelectionRecord> entries;
    for (int i = 1; i <= count; ++i) {
        entries.push_back(Entry(i, type));
    }
    return entries;
}

// A firmware file of `size` bytes in a folder of its own.
class FirmwareFile {
public:
    // The folder is named by process id under the temp directory; the file is created empty and
    // resized, giving zero bytes of exactly the given size.
    explicit FirmwareFile(std::uintmax_t size, const char* name = "fw.bin") {
        folder_ = std::filesystem::temp_directory_path() / ("upgrade_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        path_ = folder_ / name;
        std::ofstream(path_, std::ios::binary).close();
        std::filesystem::resize_file(path_, size);
    }
    // Removes the whole folder along with anything else created in it.
    ~FirmwareFile() { std::filesystem::remove_all(folder_); }
    std::string path() const { return path_.string(); }
    std::string folder() const { return folder_.string(); }

private:
    std::filesystem::path folder_, path_;
};

class UpgradeFormTest : public ::testing::Test {
protected:
    FakeLink link;
    FakeStatus status;
    FakeMessages messages;
    FakeTimers timers;
    FakeFileServer server;
    FirmwareFile firmware{4096};
    std::unique_ptr<Form> form;

    // Each call replaces the form, so one test can open several dialogs in turn against the same
    // fakes.
    void Open(std::vector<SelectionRecord> entries) {
        form = std::make_unique<Form>(std::move(entries), link, status, messages, timers, server);
    }
    void Tick(int id, int times = 1) {
        for (int i = 0; i < times; ++i) {
            form->OnTimer(id);
        }
    }
    // "Upgrade" with a good file; the server comes up and the first batch leaves at its third tick.
    void StartAndSendFirstBatch() {
        form->SetFile(firmware.path());
        ASSERT_TRUE(form->Start());
        // Marking the server Ready before the ticks lets the batch leave at kServerFirstLook
        // instead of waiting to kServerLastLook.
        server.current = IFileServer::State::Ready;
        Tick(Form::kServerTimer, Form::kServerFirstLook);
        form->worker().Join();
    }
    // Filters the link's whole history, so counts include packets from earlier forms in the same
    // test.
    std::vector<SentPacket> SentOfType(int type) {
        std::vector<SentPacket> out;
        for (const SentPacket& p : link.sent()) {
            if (p.type == type) {
                out.push_back(p);
            }
        }
        return out;
    }
    void SetAll(const std::vector<SelectionRecord>& entries, int code) {
        for (const SelectionRecord& e : entries) {
            status.SetStatus(e.mac, code);
        }
    }
};

// The page: one to ten ticked devices go to the dialog.
class UpgradePageTest : public ::testing::Test {
protected:
    FakeStore store;
    FakeLink link;
    FakeStatus status;
    FakeMessages messages;
    FakeTimers timers;
};

TEST_F(UpgradePageTest, ColumnsIncludeTheVersionAndOnlyTheirFieldsSort) {
    const std::vector<ListColumn>& columns = UpgradeOperation().columns;
    // Each tuple is header, width and sort key; -1 marks the check box, Serial and Status columns,
    // which do not sort.
    const std::vector<std::tuple<const char*, int, int>> expected = {
        {"", 30, -1},        {"Serial", 60, -1}, {"Location", 120, 2},      {"Type", 80, 3},
        {"IP", 132, 1},      {"MAC", 132, 0},    {"OperationMode", 106, 4}, {"SSID", 140, 5},
        {"Version", 140, 9}, {"Status", 80, -1}};
    ASSERT_EQ(columns.size(), expected.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        EXPECT_STREQ(columns[i].header, std::get<0>(expected[i])) << i;
        EXPECT_EQ(columns[i].width, std::get<1>(expected[i])) << i;
        EXPECT_EQ(columns[i].sortKey, std::get<2>(expected[i])) << i;
    }
    EXPECT_EQ(columns[8].field, DeviceField::Version);
    EXPECT_STREQ(UpgradeOperation().action, "Upgrade");
}

TEST_F(UpgradePageTest, ElevenTicksAreRefusedTenGoToTheDialog) {
    for (int i = 1; i <= 11; ++i) {
        store.rows.push_back(Device(i));
    }
    MaintenancePageForm page(UpgradeOperation(), store, link, status, messages, timers);
    page.list().RefreshPage(1);

    // Nothing is ticked yet, so the action is refused with a message.
    EXPECT_FALSE(page.OnActionClicked());
    EXPECT_EQ(messages.last(), "Please select the devices!");

    page.list().OnHeaderClicked(0); // all eleven
    EXPECT_FALSE(page.OnActionClicked());
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, "Maximum selection of 10 devices!");
    EXPECT_EQ(messages.shown[1].icon, MessageIcon::Warning);
    EXPECT_FALSE(messages.shown[1].applicationCaption);
    // An over-limit selection is refused and nothing is passed on.
    EXPECT_TRUE(page.selected().empty());

    // Unticking the eleventh row leaves ten, the most the action accepts.
    page.list().OnCheckClicked(10);
    EXPECT_TRUE(page.OnActionClicked());
    EXPECT_EQ(messages.shown.size(), 2u) << "the page itself asks nothing more";
    EXPECT_EQ(page.selected().size(), 10u);
    EXPECT_TRUE(timers.running(MaintenancePageForm::kLiveStatusTimer));
    EXPECT_FALSE(page.worker().recorded());
    EXPECT_TRUE(link.sent().empty()) << "the dialog sends, not the page";

    // The dialog has returned: live status off, one search, the refresh a second later.
    page.OnWaitEnded();
    EXPECT_FALSE(timers.running(MaintenancePageForm::kLiveStatusTimer));
    EXPECT_EQ(link.calls(), std::vector<std::string>{"SendDiscover"});
    EXPECT_TRUE(timers.running(MaintenancePageForm::kRefreshTimer));
}

TEST_F(UpgradeFormTest, ModelsAreDistinctInFirstMetOrderAndOnlyTheChosenOneIsAsked) {
    // Types 5, 7, 5 give two models in first-met order, 5 then 7.
    const std::vector<SelectionRecord> entries = {Entry(1, 5), Entry(2, 7), Entry(3, 5)};
    // The link keeps packets from both rounds, so each round reads only what was sent after
    // `before`.
    for (int chosen : {0, 1}) {
        const std::size_t before = link.sent().size();
        Open(entries);
        ASSERT_EQ(form->models().size(), 2u);
        EXPECT_EQ(form->models()[0].type, 5);
        EXPECT_EQ(form->models()[1].type, 7);
        EXPECT_FALSE(form->models()[0].text.empty());
        form->SetModelIndex(chosen);
        StartAndSendFirstBatch();
        std::vector<std::string> macs;
        const std::vector<SentPacket> sent = link.sent();
        for (auto p = sent.begin() + static_cast<std::ptrdiff_t>(before); p != sent.end(); ++p) {
            EXPECT_EQ(p->type, 11);
            macs.push_back(p->mac);
            EXPECT_TRUE(p->retransmit);
        }
        const std::vector<std::string> expected =
            chosen == 0 ? std::vector<std::string>{entries[0].mac, entries[2].mac}
                        : std::vector<std::string>{entries[1].mac};
        EXPECT_EQ(macs, expected) << chosen;
        EXPECT_EQ(form->devices().size(), 3u) << "every ticked device is followed";
    }
}

TEST_F(UpgradeFormTest, StartChecksComeInOrderWithTheirMessages) {
    struct Case {
        std::string path;
        bool confirm;
        std::vector<std::string> shown;
        bool started;
    };
    const std::string folder = firmware.folder();
    // Cases follow the check order: no file, extension (mixed-case "Bin" fails while "bin" and
    // "BIN" pass), a 264-character name, then the confirmation, whose No stops even a good file.
    const std::vector<Case> cases = {
        {"", true, {"Please select the upgrade file!"}, false},
        {folder + "/fw.Bin", true, {"Upgrade file is not .bin file!"}, false},
        {folder + "/fw.bin.txt", true, {"Upgrade file is not .bin file!"}, false},
        {folder + "/" + std::string(260, 'a') + ".bin", true, {"Upgrade file name is too long!"}, false},
        {folder + "/fw.bin", false, {"Are you sure you want to upgrade?"}, false},
        {folder + "/FW.BIN", true, {"Are you sure you want to upgrade?"}, true},
        {folder + "/fw.bin", true, {"Are you sure you want to upgrade?"}, true},
    };
    for (const Case& c : cases) {
        // Messages and server are reset per case so each case's message list and Start count stand
        // alone.
        messages = {};
        server = {};
        Open(Entries(2));
        form->SetFile(c.path);
        messages.confirmAnswer = c.confirm;
        EXPECT_EQ(form->Start(), c.started) << c.path;
        std::vector<std::string> texts;
        for (const ShownMessage& m : messages.shown) {
            texts.push_back(m.text);
            // The file checks carry the application's title; the confirmation has none.
            EXPECT_EQ(m.applicationCaption, m.icon == MessageIcon::Warning) << c.path;
        }
        EXPECT_EQ(texts, c.shown) << c.path;
        EXPECT_EQ(server.started.size(), c.started ? 1u : 0u) << c.path;
        EXPECT_EQ(form->phase(), c.started ? Form::Phase::Transfer : Form::Phase::Choosing) << c.path;
        if (c.started) {
            EXPECT_EQ(server.started[0], folder) << "the server serves the file's folder";
        }
    }
    EXPECT_TRUE(link.sent().empty());
}

TEST_F(UpgradeFormTest, PayloadCarriesNameLengthAndSize) {
    FirmwareFile big(1048576);
    Open(Entries(1));
    form->SetFile(big.path());
    StartAndSendFirstBatch();

    // Written from the request table: name at 0 (zero-padded to 260), its length at 260, three
    // reserved bytes, the size little-endian at 264.
    std::array<std::uint8_t, 268> expected{};
    const char name[] = {'f', 'w', '.', 'b', 'i', 'n'};
    for (std::size_t i = 0; i < sizeof name; ++i) {
        expected[i] = static_cast<std::uint8_t>(name[i]);
    }
    expected[260] = 6;
    expected[264] = 0x00;
    expected[265] = 0x00;
    // 1048576 is 0x00100000, so in little-endian order only the third size byte is nonzero, 0x10.
    expected[266] = 0x10;
    expected[267] = 0x00;
    const std::vector<SentPacket> sent = SentOfType(11);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload, std::vector<std::uint8_t>(expected.begin(), expected.end()));
    EXPECT_EQ(sent[0].ip, Entry(1, 5).ip);
}

TEST_F(UpgradeFormTest, AFileThatCannotBeOpenedIsAnnouncedWithSizeZero) {
    Open(Entries(1));
    form->SetFile(firmware.folder() + "/missing.bin");
    form->Start();
    server.current = IFileServer::State::Ready;
    Tick(Form::kServerTimer, Form::kServerFirstLook);
    form->worker().Join();
    const std::vector<SentPacket> sent = SentOfType(11);
    ASSERT_EQ(sent.size(), 1u);
    // "missing.bin" has eleven characters, and a file that cannot be opened is sized 0, so bytes
    // 264 to 267 are zero.
    EXPECT_EQ(sent[0].payload[260], 11);
    EXPECT_EQ(std::vector<std::uint8_t>(sent[0].payload.begin() + 264, sent[0].payload.end()),
              (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST_F(UpgradeFormTest, FirstBatchWaitsForTheServerAtMostSixTicks) {
    // Ready: the batch leaves at the third tick; never ready: at the sixth, all the same.
    for (auto [ready, leavesAt] :
         {std::pair{true, Form::kServerFirstLook}, std::pair{false, Form::kServerLastLook}}) {
        const std::size_t before = link.sent().size();
        Open(Entries(2));
        form->SetFile(firmware.path());
        ASSERT_TRUE(form->Start());
        EXPECT_TRUE(timers.running(Form::kTransferTimer));
        EXPECT_TRUE(timers.running(Form::kStatusTimer));
        server.current = ready ? IFileServer::State::Ready : IFileServer::State::Starting;
        // One tick short of leavesAt nothing is sent and the server timer still runs, ready or
        // not.
        Tick(Form::kServerTimer, leavesAt - 1);
        form->worker().Join();
        EXPECT_EQ(link.sent().size(), before) << ready;
        EXPECT_TRUE(timers.running(Form::kServerTimer));
        Tick(Form::kServerTimer);
        form->worker().Join();
        // The next tick sends to both devices, stops the server timer and starts the batch timer.
        EXPECT_EQ(link.sent().size(), before + 2) << ready;
        EXPECT_FALSE(timers.running(Form::kServerTimer));
        EXPECT_TRUE(timers.running(Form::kBatchTimer));
    }
}

TEST_F(UpgradeFormTest, AFailedUpgradeIsResetBeforeItsRequest) {
    const std::vector<SelectionRecord> entries = Entries(2);
    status.SetStatus(entries[0].mac, 9);
    Open(entries);
    StartAndSendFirstBatch();
    // Every device of the batch is reset, in batch order, not only the one holding code 9;
    // afterwards it holds code 1.
    EXPECT_EQ(status.resets(), (std::vector<std::string>{entries[0].mac, entries[1].mac}));
    EXPECT_EQ(status.GetApStatus(entries[0].mac), 1);
}

TEST_F(UpgradeFormTest, PhaseOneLastsOneHundredTwentyTicksPerTenDevices) {
    // The range is 120 per started group of ten: 1 and 10 give 120, 11 gives 240, 21 gives 360.
    for (auto [count, range] :
         {std::pair{1, 120}, std::pair{10, 120}, std::pair{11, 240}, std::pair{21, 360}}) {
        Open(Entries(count));
        form->SetFile(firmware.path());
        ASSERT_TRUE(form->Start());
        EXPECT_EQ(form->progressMax(), range) << count;
        EXPECT_EQ(form->progressValue(), 0);
        EXPECT_STREQ(form->phaseLabel(), "Upgrade file transfer progress");
        // Closing stops this form's timers and server before the next round reuses the fakes.
        form->Close();
    }
}

TEST_F(UpgradeFormTest, BatchesOfTenFollowEachOtherAndWaitingDevicesGetTheStateRequest) {
    const std::vector<SelectionRecord> entries = Entries(12);
    Open(entries);
    StartAndSendFirstBatch();
    ASSERT_EQ(SentOfType(11).size(), 10u);
    // Of twelve devices, ten go in the first batch and two wait in pending.
    EXPECT_EQ(form->pending().size(), 2u);

    // Some report "wait", one failed, one left the store, the rest succeeded: the batch is settled.
    SetAll(entries, 8);
    status.SetStatus(entries[0].mac, 6);
    status.SetStatus(entries[1].mac, 6);
    status.SetStatus(entries[2].mac, 9);
    status.SetStatus(entries[3].mac, 0);
    status.SetStatus(entries[10].mac, 1);
    status.SetStatus(entries[11].mac, 1);
    Tick(Form::kBatchTimer);
    form->worker().Join();
    // Only the two devices holding code 6 get a request of type 16, and it carries no payload;
    // codes 9, 0 and 8 settle without one.
    const std::vector<SentPacket> state = SentOfType(16);
    ASSERT_EQ(state.size(), 2u);
    EXPECT_EQ(state[0].mac, entries[0].mac);
    EXPECT_EQ(state[1].mac, entries[1].mac);
    EXPECT_TRUE(state[0].payload.empty());
    ASSERT_EQ(SentOfType(11).size(), 12u) << "the next batch leaves at once";
    EXPECT_TRUE(form->pending().empty());
    // The waiting two are sent at once and now count as in progress.
    EXPECT_EQ(form->inProgress().size(), 2u);

    // The second batch never answers: its wait ends at the limit, without a state request.
    Tick(Form::kBatchTimer, Form::kWaitLimit - 1);
    EXPECT_TRUE(timers.running(Form::kBatchTimer));
    Tick(Form::kBatchTimer);
    EXPECT_FALSE(timers.running(Form::kBatchTimer));
    EXPECT_EQ(SentOfType(16).size(), 2u);
    // Every batch has been sent and waited for: phase 2 begins at the next tick of phase 1.
    Tick(Form::kTransferTimer);
    EXPECT_EQ(form->phase(), Form::Phase::Upgrading);
}

TEST_F(UpgradeFormTest, AllSucceededBeforeTheWaitEndsStartsPhaseTwoAtTheNextTick) {
    const std::vector<SelectionRecord> entries = Entries(3);
    Open(entries);
    StartAndSendFirstBatch();
    // Five transfer ticks and four batch ticks do not change the phase before the devices report
    // code 8.
    Tick(Form::kTransferTimer, 5);
    Tick(Form::kBatchTimer, 4);
    EXPECT_EQ(form->phase(), Form::Phase::Transfer);
    SetAll(entries, 8);
    // With every device at code 8 the batch timer stops, but the phase changes only on the
    // transfer timer's next tick.
    Tick(Form::kBatchTimer);
    EXPECT_FALSE(timers.running(Form::kBatchTimer));
    EXPECT_EQ(form->phase(), Form::Phase::Transfer);
    Tick(Form::kTransferTimer);
    EXPECT_EQ(form->phase(), Form::Phase::Upgrading);
    EXPECT_FALSE(timers.running(Form::kTransferTimer));
    EXPECT_TRUE(timers.running(Form::kUpgradeTimer));
    EXPECT_STREQ(form->phaseLabel(), "Firmware upgrading progress");
    // Phase two has a fixed range of 130 ticks with three searches to make.
    EXPECT_EQ(form->progressMax(), 130);
    EXPECT_EQ(form->progressValue(), 0);
    EXPECT_EQ(form->searchesLeft(), 3);
}

TEST_F(UpgradeFormTest, PhaseTwoSearchesAtTicks123126And129AndEndsAt130) {
    const std::vector<SelectionRecord> entries = Entries(2);
    Open(entries);
    StartAndSendFirstBatch();
    SetAll(entries, 8);
    Tick(Form::kBatchTimer);
    Tick(Form::kTransferTimer);
    ASSERT_EQ(form->phase(), Form::Phase::Upgrading);
    link.ClearCalls();
    std::vector<int> searchTicks;
    // t counts from 0, so searches at t = 123, 126 and 129 are the 124th, 127th and 130th ticks;
    // the last tick ends the dialog with Ok.
    for (int t = 0; t < Form::kUpgradeRange; ++t) {
        const std::size_t before = link.calls().size();
        Tick(Form::kUpgradeTimer);
        if (link.calls().size() != before) {
            searchTicks.push_back(t);
        }
        // Before the last tick the dialog stays open and progress equals the ticks taken.
        if (t < Form::kUpgradeRange - 1) {
            ASSERT_EQ(form->outcome(), Form::Outcome::Open) << t;
            ASSERT_EQ(form->progressValue(), t + 1);
        }
    }
    EXPECT_EQ(searchTicks, (std::vector<int>{123, 126, 129}));
    EXPECT_EQ(link.calls(), (std::vector<std::string>(3, "SendDiscover")));
    EXPECT_EQ(form->outcome(), Form::Outcome::Ok);
    EXPECT_EQ(form->progressValue(), 130);
    // Finishing stops the file server and every timer of both phases.
    EXPECT_FALSE(server.running());
    for (int id : {Form::kTransferTimer, Form::kUpgradeTimer, Form::kBatchTimer, Form::kStatusTimer}) {
        EXPECT_FALSE(timers.running(id)) << id;
    }
}

TEST_F(UpgradeFormTest, EveryDeviceFailedClosesAtTheEndOfPhaseOne) {
    const std::vector<SelectionRecord> entries = {Entry(1, 5), Entry(2, 5), Entry(3, 7)};
    Open(entries);
    StartAndSendFirstBatch();
    status.SetStatus(entries[0].mac, 9);
    status.SetStatus(entries[1].mac, 9);
    status.SetStatus(entries[2].mac, 1); // another model: not asked, not counted
    Tick(Form::kBatchTimer);
    Tick(Form::kTransferTimer);
    // With both asked devices at code 9, the transfer tick ends the dialog as Ok without entering
    // phase two.
    EXPECT_EQ(form->outcome(), Form::Outcome::Ok);
    EXPECT_EQ(form->phase(), Form::Phase::Closed);
    EXPECT_FALSE(server.running());
    EXPECT_FALSE(timers.running(Form::kUpgradeTimer));
}

TEST_F(UpgradeFormTest, TheCloseButtonStopsEverythingDuringPhaseOne) {
    Open(Entries(2));
    StartAndSendFirstBatch();
    Tick(Form::kTransferTimer, 10);
    ASSERT_TRUE(server.running());
    form->Close();
    EXPECT_EQ(form->outcome(), Form::Outcome::Cancel);
    EXPECT_EQ(server.stops, 1);
    EXPECT_FALSE(server.running());
    for (int id : {Form::kTransferTimer, Form::kBatchTimer, Form::kStatusTimer, Form::kServerTimer}) {
        EXPECT_FALSE(timers.running(id)) << id;
    }
    // A tick queued before the close changes nothing.
    const std::size_t sent = link.sent().size();
    Tick(Form::kBatchTimer, Form::kWaitLimit);
    Tick(Form::kTransferTimer, 200);
    // Ticks arriving after Close send nothing and leave the Cancel outcome as it was.
    EXPECT_EQ(link.sent().size(), sent);
    EXPECT_EQ(form->outcome(), Form::Outcome::Cancel);
}

TEST_F(UpgradeFormTest, AServerWithoutItsPrivilegeEndsTheDialogWithTheReasonAndNothingIsSent) {
    Open(Entries(2));
    form->SetFile(firmware.path());
    ASSERT_TRUE(form->Start());
    server.current = IFileServer::State::Failed;
    server.why = {kFileServerNeedsPrivilege,
                  "cpe-fileserver: grant it with: sudo setcap cap_net_bind_service=+ep /opt/cpe-fileserver"};
    // OnServerChanged handles the Failed state at once, without waiting for a server tick.
    form->OnServerChanged();
    EXPECT_EQ(form->outcome(), Form::Outcome::Cancel);
    // The first message is the confirmation from Start; the second names the missing privilege and
    // repeats the command given in the failure detail.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_NE(messages.shown[1].text.find("privilege"), std::string::npos);
    EXPECT_NE(messages.shown[1].text.find("setcap cap_net_bind_service=+ep"), std::string::npos);
    // Even the full server wait sends nothing once the dialog is cancelled.
    Tick(Form::kServerTimer, Form::kServerLastLook);
    EXPECT_TRUE(link.sent().empty());
}

TEST_F(UpgradeFormTest, StatusTicksShowEachDeviceWithItsTransfer) {
    const std::vector<SelectionRecord> entries = Entries(2);
    Open(entries);
    StartAndSendFirstBatch();
    status.SetStatus(entries[0].mac, 6);
    // Transfers are keyed by IP, and only the first device has one.
    server.transfers[entries[0].ip] = {2048, 4096, false, false};
    Tick(Form::kStatusTimer);
    ASSERT_EQ(form->devices().size(), 2u);
    EXPECT_EQ(form->devices()[0].status, 6);
    ASSERT_TRUE(form->devices()[0].transfer.has_value());
    EXPECT_EQ(form->devices()[0].transfer->sent, 2048u);
    EXPECT_FALSE(form->devices()[1].transfer.has_value());
}

// A run's result per device becomes what the page verifies once the device is back: only a
// reported success is asked for a fresh report (with another version); the rest say why not.
TEST(UpgradeCaseTest, OnlyAReportedSuccessIsVerifiedTheRestSayWhy) {
    struct Case {
        int reached;
        bool transferFailed;
        const char* failure; // nullptr: verified by a fresh report
    } cases[] = {{kApUpgradeSuccess, false, nullptr},
                 {kApUpgradeFail, false, "the device reported a failure"},
                 {kApUpgradeFail, true, "the file transfer failed"},
                 {kApUpgradeWait, false, "no result reported"},
                 {0, false, "no result reported"}};
    ap_info_stu before;
    before.set_version("V1.0.0");
    for (const Case& c : cases) {
        // The entry, reached code and transfer flag go in together with the device's record from
        // before the run.
        const RestartCase rc =
            UpgradeCase({{"10.0.0.9", "00:11:22:33:44:09", 5}, c.reached, c.transferFailed}, before);
        EXPECT_EQ(rc.entry.mac, "00:11:22:33:44:09");
        EXPECT_EQ(rc.before.version(), "V1.0.0");
        // newVersion is set in every case, so a verified device is expected to report a changed
        // version.
        EXPECT_TRUE(rc.newVersion);
        if (c.failure == nullptr) {
            EXPECT_FALSE(rc.failure) << c.reached;
        } else {
            ASSERT_TRUE(rc.failure) << c.reached;
            EXPECT_EQ(*rc.failure, c.failure);
        }
    }
}

} // namespace
} // namespace cpe
