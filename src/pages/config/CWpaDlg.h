#pragma once

#include "pages/common/CWepDlg.h" // WirelessWidgets

class QComboBox;

namespace cpe {

class CIpAddressCtrl;
class CTEdit;

// The RADIUS page of the wireless tab (modes "WPA" and "WPA2"): cipher, server address, port,
// key and key update interval.
class CWpaDlg : public QWidget {
    Q_OBJECT
public:
    CWpaDlg(const ShellLook& look, CWirelessSetForm& form, QWidget* parent);

    void Refresh();
    void RegisterControls(WirelessWidgets& widgets) const;

    QComboBox* cipherCombo() const { return cipher_; }
    CIpAddressCtrl* serverAddress() const { return server_; }
    CTEdit* portEdit() const { return port_; }
    CTEdit* keyEdit() const { return key_; }
    CTEdit* keyTimeEdit() const { return keyTime_; }

private:
    CWirelessSetForm& form_;
    QComboBox* cipher_ = nullptr;
    CIpAddressCtrl* server_ = nullptr;
    CTEdit* port_ = nullptr;
    CTEdit* key_ = nullptr;
    CTEdit* keyTime_ = nullptr;
};

} // namespace cpe
