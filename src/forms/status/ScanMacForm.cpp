/*
 * Keeps each of the six MAC fields to at most two upper-case hexadecimal digits as the operator
 * types, and turns the fields into six bytes on OK. OnFieldTextChanged is the only writer of the
 * field state and also tells the view whether to rewrite the text and where the focus goes; Accept
 * reads only what that filtering stored.
 */
#include "forms/status/ScanMacForm.h"

#include "lang/language.h"

namespace cpe {
namespace {

bool IsUpperHexDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'F');
}

// Expects a digit already checked by IsUpperHexDigit; for example 'C' gives 12 and '7' gives 7.
int HexValue(char32_t c) {
    return c <= U'9' ? static_cast<int>(c - U'0') : static_cast<int>(c - U'A') + 10;
}

} // namespace

ScanMacForm::Typing ScanMacForm::OnFieldTextChanged(int field, std::u32string_view text) {
    Typing typing;
    // A field index outside 0..5 returns an empty Typing, so nothing is stored, rewritten or
    // refocused.
    if (field < 0 || field >= kFieldCount) {
        return typing;
    }
    std::u32string kept;
    bool raised = false;
    for (char32_t c : text) {
        // Lower-case digits are raised, and `raised` forces a rewrite so the view shows the
        // upper-case form.
        if (c >= U'a' && c <= U'f') {
            c = c - U'a' + U'A';
            raised = true;
        }
        // The first character that is not a hex digit stops the scan, so it and everything after
        // it are dropped: "1G2" keeps "1".
        if (!IsUpperHexDigit(c)) {
            typing.refused = true;
            break;
        }
        kept.push_back(c);
    }
    // The field holds at most two characters.
    if (kept.size() > 2) {
        // For example "ABC" is cut to "AB" and the view is told to put that back.
        kept.resize(2);
        typing.rewrite = true;
    }
    // The filtered text is stored even when a character was refused, so the field holds exactly
    // what the view shows.
    fields_[static_cast<std::size_t>(field)] = kept;
    typing.text = kept;
    if (typing.refused) {
        typing.rewrite = true;
        messages_.ShowMessage(CPE_TR("please enter : 0-9&a--f&A--F"), MessageIcon::None, true);
        return typing;
    }
    typing.rewrite = typing.rewrite || raised;
    // Two digits move the focus to the next field; the sixth field keeps it.
    if (kept.size() == 2 && field + 1 < kFieldCount) {
        typing.focusField = field + 1;
    }
    return typing;
}

std::optional<MacBytes> ScanMacForm::Accept() {
    MacBytes mac{};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].size() != 2) {
            messages_.ShowMessage(CPE_TR("Mac address is error!!"), MessageIcon::None, true);
            return std::nullopt;
        }
        // Each pair reads as high then low nibble: "1F" gives 1 * 16 + 15 = 31.
        mac[i] = static_cast<std::uint8_t>(HexValue(fields_[i][0]) * 16 + HexValue(fields_[i][1]));
    }
    return mac;
}

} // namespace cpe
