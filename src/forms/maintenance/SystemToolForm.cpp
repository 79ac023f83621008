/*
 * Builds the system tool's adapter grid. Fill numbers the adapters the link uses from 1, then
 * appends the left-out adapters with ids that continue the count. CountText reports only the first
 * group. Each refresh tick rebuilds all rows.
 */
#include "forms/maintenance/SystemToolForm.h"

#include "core/CodePage.h"
#include "lang/language.h"
#include "store/vocabulary.h"

#include <algorithm>

namespace cpe {
namespace {

AdapterRow MakeRow(const LocalAdapter& adapter, int id, bool leftOut) {
    AdapterRow row;
    row.id = std::to_string(id);
    // The adapter's description arrives in the console code page and is converted so that every
    // row text is UTF-8.
    row.description = ConsoleCodePage().ToUtf8(adapter.description);
    if (leftOut) {
        row.description += " - " + TranslateText(CPE_TR("not used in loopback mode"));
    }
    row.mac = MacBytesToText(adapter.mac);
    row.addresses = AdapterAddressText(adapter);
    row.name = adapter.name;
    row.leftOut = leftOut;
    return row;
}

} // namespace

std::string AdapterAddressText(const LocalAdapter& adapter) {
    std::string text;
    // At most kMaxAdapterAddresses entries are joined, with "--" only between them: one address
    // has no separator and none gives an empty text.
    const std::size_t count = std::min(adapter.addresses.size(), kMaxAdapterAddresses);
    for (std::size_t i = 0; i < count; ++i) {
        text += adapter.addresses[i].address;
        if (i + 1 < count) {
            text += "--";
        }
    }
    return text;
}

SystemToolForm::SystemToolForm(ILocalAdapterSource& adapters) : adapters_(adapters) {}

const std::vector<AdapterColumn>& SystemToolForm::Columns() {
    static const std::vector<AdapterColumn> columns = {
        {CPE_TR("ID"), 60}, {CPE_TR("Description"), 400}, {CPE_TR("MAC"), 140}, {CPE_TR("IP"), 400}};
    return columns;
}

void SystemToolForm::Fill() {
    rows_.clear();
    int id = 1;
    for (const LocalAdapter& adapter : adapters_.GetLocalAdapters()) {
        rows_.push_back(MakeRow(adapter, id++, false));
    }
    // The count is taken before the left-out adapters are appended. So 2 used and 3 left-out
    // adapters give rows 1 to 5 and a count of 2.
    count_ = static_cast<int>(rows_.size());
    for (const LocalAdapter& adapter : adapters_.LeftOutAdapters()) {
        rows_.push_back(MakeRow(adapter, id++, true));
    }
}

void SystemToolForm::OnTimer(int id) {
    if (id == kRefreshTimer) {
        Fill();
    }
}

std::string SystemToolForm::CountText() const {
    std::string text = TranslateText(CPE_TR("Adapter count:%d"));
    const std::size_t at = text.find("%d");
    const std::string number = std::to_string(count_);
    // A translation without "%d" gets the number appended directly, with no space.
    return at == std::string::npos ? text + number : text.replace(at, 2, number);
}

} // namespace cpe
