#include "app/CApplicationApp.h"

#include "app/instance_refusal.h"
#include "app/signal_bridge.h"
#include "doctor/Doctor.h"
#include "link/log.h"
#include "pages/console_pages.h"
#include "shell/widgets/message_box.h"
#include "shell/window/CApplicationDlg.h"

#include <QMessageBox>
#include <QProxyStyle>
#include <QThread>

namespace cpe {
namespace {

// The window waits for the firewall listing at most this long when a search found nothing.
constexpr std::chrono::milliseconds kDiagnosisCommandTimeout{500};

// Tooltips of the caption buttons come up after half a second.
class ShellStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay) {
            return 500;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

CApplicationApp::CApplicationApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("cpe-assistant");
    setApplicationVersion(CPE_VERSION);
    setQuitOnLastWindowClosed(false); // hiding to the tray must not end the console
    setStyle(new ShellStyle);
}

CApplicationApp::~CApplicationApp() {
    ExitInstance();
}

int CApplicationApp::InitInstance(const AppOptions& options) {
    // From the first moment: a signal during start-up waits in the bridge and closes the window as
    // soon as it runs, so the shutdown is always the ordered one.
    signals_ = new SignalBridge(this);
    connect(signals_, &SignalBridge::terminationRequested, this, [this](int signal) {
        LOG_INFO("signal %d: shutting down", signal);
        if (main_) {
            main_->done(QDialog::Accepted);
        }
        if (refusal_) {
            refusal_->reject();
        }
    });
    EngineOptions engineOptions;
    engineOptions.program = "cpe-assistant " CPE_VERSION;
    engineOptions.home = options.home.toStdString();
    engineOptions.loopback = options.loopback;
    engineOptions.lcid = options.lcid;
    engineOptions.storeNotifier = [this](const std::string& message) {
        // No owner window; the console goes on with what the store still has. At start-up the box
        // comes at once; later the store tells from the thread of the failing write with its lock
        // held, so the box waits for the GUI thread's event loop.
        auto show = [text = QString::fromStdString(message)] {
            QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Ok);
            SkinMessageBox(box);
            box.exec();
        };
        if (!main_ && QThread::currentThread() == thread()) {
            show();
        } else {
            QMetaObject::invokeMethod(this, show, Qt::QueuedConnection);
        }
    };
    engine_ = std::make_unique<Engine>(std::move(engineOptions));
    if (engine_->Begin() != Engine::Start::Running) {
        if (const std::string text = InstanceRefusalText(engine_->instance().holder()); !text.empty()) {
            LOG_INFO("refused: %s", text.c_str());
            QMessageBox box;
            PrepareRefusalBox(box, text);
            refusal_ = &box;
            box.exec();
            refusal_ = nullptr;
        }
        return kExitSecondInstance;
    }

    const Settings& settings = engine_->settings();
    look_ = LookFromSettings(settings);
    look_.versionLabel = VersionLabel(CPE_VERSION);
    look_.appDir = engine_->paths().appDir;
    look_.lcid = static_cast<int>(engine_->language().lcid);

    DeviceStack& devices = engine_->devices();
    PageServices pageServices;
    pageServices.link = &devices.pageLink();
    pageServices.store = &devices.pageStore();
    pageServices.status = &devices.pageStore();
    pageServices.survey = &devices.pageStore();
    pageServices.adapters = &devices.pageLink();
    pageServices.diagnoseNoDevice = [loopback = engine_->loopback()] {
        doctor::DoctorOptions options;
        options.loopback = loopback;
        options.checkPorts = false; // this console holds them
        options.commandTimeout = kDiagnosisCommandTimeout;
        return doctor::FirstProblemText(options);
    };
    MainServices services;
    services.pages = ConsolePages(look_, std::move(pageServices));
    services.sizeFile = UserSettingsFile(engine_->paths());
    main_ = std::make_unique<CApplicationDlg>(look_, std::move(services));
    main_->exec();
    LOG_INFO("main window closed");
    ExitInstance();
    return 0;
}

void CApplicationApp::ExitInstance() {
    // Order: the window and its pages, then the device stack: the link releases the devices, then
    // the store deletes data.mdb.
    main_.reset();
    engine_.reset();
    if (signals_) {
        delete signals_;
        signals_ = nullptr;
    }
}

} // namespace cpe
