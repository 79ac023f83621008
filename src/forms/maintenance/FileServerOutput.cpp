/*
 * Splits the file server's output chunks into lines and keeps the latest transfer for each device
 * address. OutputLines holds the unfinished tail between chunks. FileServerOutput::Read passes
 * each completed line to ParseFileServerLine and stores each transfer under the client's address
 * without its port. Clear empties both the buffer and the map.
 */
#include "forms/maintenance/FileServerOutput.h"

#include <nlohmann/json.hpp>

namespace cpe {
namespace {

constexpr char kReady[] = "ready";
constexpr std::string_view kBlanks = " \t\r\n";

// Empty or all-blank text gives an empty view; otherwise the slice runs from the first to the last
// non-blank byte, so "  ready\r" gives "ready".
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A byte count; anything but a non-negative whole number counts as nothing.
std::uint64_t Count(const nlohmann::json& event, const char* key) {
    const auto it = event.find(key);
    // Negative and fractional numbers are not unsigned in nlohmann::json, so they count as 0 and
    // do not wrap round.
    return it != event.end() && it->is_number_unsigned() ? it->get<std::uint64_t>() : 0;
}

std::string Text(const nlohmann::json& event, const char* key) {
    const auto it = event.find(key);
    return it != event.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

std::vector<std::string> OutputLines::Take(std::string_view chunk) {
    std::vector<std::string> lines;
    // Each newline completes a line: the buffered tail plus this chunk's text up to the newline.
    // The chunk is then cut just past it. A line that was being dropped is discarded here, and
    // dropping ends at its newline.
    for (std::size_t end; (end = chunk.find('\n')) != std::string_view::npos; chunk.remove_prefix(end + 1)) {
        if (!dropping_) {
            partial_.append(chunk.substr(0, end));
            // Trimming also removes the '\r' of a CRLF line end.
            lines.emplace_back(Trimmed(partial_));
        }
        partial_.clear();
        dropping_ = false;
    }
    // The text after the last newline waits in partial_. Once it grows past kMaxLine it is thrown
    // away, and the rest of that line is skipped up to the next newline.
    if (!dropping_) {
        partial_.append(chunk);
        if (partial_.size() > kMaxLine) {
            partial_.clear();
            dropping_ = true;
        }
    }
    return lines;
}

void OutputLines::Clear() {
    partial_.clear();
    dropping_ = false;
}

FileServerLine ParseFileServerLine(std::string_view line) {
    FileServerLine parsed;
    line = Trimmed(line);
    if (line == kReady) {
        parsed.kind = FileServerLine::Kind::Ready;
        return parsed;
    }
    // Parsing without exceptions turns broken JSON into a discarded value, which is not an object,
    // so the line stays Other.
    const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
    if (!event.is_object()) {
        return parsed;
    }
    const std::string kind = Text(event, "event");
    const std::string client = Text(event, "client");
    if (kind.empty() || client.empty()) {
        return parsed;
    }
    parsed.kind = FileServerLine::Kind::Transfer;
    parsed.address = client.substr(0, client.rfind(':'));
    parsed.transfer.sent = Count(event, "sent");
    parsed.transfer.size = Count(event, "size");
    // Only "done" and "error" set a flag; "start", "progress" or any other non-empty event is a
    // transfer with both flags false.
    parsed.transfer.done = kind == "done";
    parsed.transfer.failed = kind == "error";
    return parsed;
}

bool FileServerOutput::Read(std::string_view chunk) {
    bool ready = false;
    // The result is true when any line completed by this chunk was "ready"; a "ready" split across
    // two chunks counts in the chunk that completes it.
    for (const std::string& line : lines_.Take(chunk)) {
        FileServerLine parsed = ParseFileServerLine(line);
        if (parsed.kind == FileServerLine::Kind::Ready) {
            ready = true;
        } else if (parsed.kind == FileServerLine::Kind::Transfer) {
            // A later event for the same address replaces the earlier one, so only each device's
            // latest state is kept.
            transfers_[parsed.address] = parsed.transfer;
        }
    }
    return ready;
}

std::optional<FileTransfer> FileServerOutput::Transfer(const std::string& address) const {
    const auto it = transfers_.find(address);
    return it == transfers_.end() ? std::nullopt : std::optional<FileTransfer>(it->second);
}

void FileServerOutput::Clear() {
    lines_.Clear();
    transfers_.clear();
}

} // namespace cpe
