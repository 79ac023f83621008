#pragma once

#include "forms/common/page_services.h"

#include <string>
#include <vector>

namespace cpe {

// One adapter row of the system tool grid; texts in UTF-8.
struct AdapterRow {
    std::string id;          // from 1
    std::string description; // the link's description; a left-out adapter says so
    std::string mac;
    std::string addresses; // "a--b--c"
    std::string name;      // the interface name (the row's tooltip)
    bool leftOut = false;  // an adapter loopback mode does not use: greyed
};

struct AdapterColumn {
    const char* header; // English key
    int width;
};

// The system tool page without its widgets: the PC's usable adapters, re-read every five
// seconds, and their count. In loopback mode the system's adapters follow, marked as unused.
class SystemToolForm {
public:
    static constexpr int kPageId = 155;
    static constexpr int kRefreshTimer = 1000;
    static constexpr int kRefreshPeriodMs = 5000;

    explicit SystemToolForm(ILocalAdapterSource& adapters);

    static const std::vector<AdapterColumn>& Columns();

    void Fill();
    void OnTimer(int id);

    const std::vector<AdapterRow>& rows() const { return rows_; }
    int adapterCount() const { return count_; } // the adapters the link uses
    std::string CountText() const;              // "Adapter count:%d", translated

private:
    ILocalAdapterSource& adapters_;
    std::vector<AdapterRow> rows_;
    int count_ = 0;
};

// The adapter's first address entries (at most ten), joined by "--".
std::string AdapterAddressText(const LocalAdapter& adapter);

} // namespace cpe
