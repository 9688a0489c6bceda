/*
 * Turns the per-device faults file into per-call effects. FaultsText and ParseFaults convert
 * between a FaultSet and the file's lines. StoreFaults and the counting in FaultInjector::Enter
 * both write while holding DeviceLock, so counts and outside edits do not overwrite each other.
 * FaultInjector caches the parsed set and rereads it only when the file's path or its
 * size-and-time stamp changes.
 */
#include "emulator/core/Faults.h"

#include <chrono>
#include <sstream>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace halvren::emu {

namespace {

// ASCII case-insensitive comparison of whole strings: "X_Velk" equals "x_velk", but a prefix does
// not match because both strings must end together.
bool SameName(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return i == a.size() && b[i] == 0;
}

// Size and modification time of the file, 0 when there is none.
std::uint64_t Stamp(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return 0;
    const auto time = fs::last_write_time(path, ec);
    if (ec) return 0;
    // The + 1 keeps an existing file, even one whose other terms sum to zero, apart from a missing
    // one.
    return static_cast<std::uint64_t>(time.time_since_epoch().count()) * 31u + size + 1u;
}

}  // namespace

fs::path FaultsPath(const DeviceFiles& files) { return files.dir() / (std::string(Info(files.family()).tag) + ".faults"); }

// One line per fail fault in order, then slow, drop and hang only when set, so that ParseFaults
// reads the same set back.
std::string FaultsText(const FaultSet& faults) {
    std::ostringstream out;
    for (const FailFault& f : faults.fails) out << "fail " << f.entryPoint << ' ' << f.result << ' ' << f.count << '\n';
    if (faults.slowMs > 0) out << "slow " << faults.slowMs << '\n';
    if (faults.dropAfter > 0) out << "drop " << faults.dropAfter << '\n';
    if (faults.hangRestart) out << "hang\n";
    return out.str();
}

// Blank lines and unknown words are skipped. A fail line with missing words or a negative count is
// dropped, and so is a slow or drop value that is not positive. A later slow or drop line
// overrides an earlier one.
FaultSet ParseFaults(const std::string& text) {
    FaultSet faults;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "fail") {
            FailFault f;
            if (words >> f.entryPoint >> f.result >> f.count && f.count >= 0) faults.fails.push_back(f);
        } else if (kind == "slow") {
            long ms = 0;
            if (words >> ms && ms > 0) faults.slowMs = ms;
        } else if (kind == "drop") {
            long n = 0;
            if (words >> n && n > 0) faults.dropAfter = n;
        } else if (kind == "hang") {
            faults.hangRestart = true;
        }
    }
    return faults;
}

FaultSet LoadFaults(const DeviceFiles& files) {
    std::vector<std::uint8_t> bytes;
    // A missing or unreadable file means no faults.
    if (!ReadFileBytes(FaultsPath(files), bytes)) return {};
    return ParseFaults(std::string(bytes.begin(), bytes.end()));
}

namespace {

bool WriteFaults(const DeviceFiles& files, const FaultSet& faults) {
    const fs::path path = FaultsPath(files);
    // fs::remove on a file already gone leaves ec clear, so clearing absent faults still succeeds.
    if (faults.Empty()) {
        std::error_code ec;
        fs::remove(path, ec);
        return !ec;
    }
    const std::string text = FaultsText(faults);
    return WriteFileAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace

bool StoreFaults(const DeviceFiles& files, const FaultSet& faults) {
    // Under the folder's lock, as a library counts its faults down under it.
    DeviceLock lock(files);
    // Nothing is written when the lock could not be taken.
    return lock.held() && WriteFaults(files, faults);
}

// Must be called with mutex_ held. A stamp of 0 means no file, which gives the empty set without
// reading.
FaultSet FaultInjector::Current(const DeviceFiles& files) {
    const fs::path path = FaultsPath(files);
    const std::uint64_t stamp = Stamp(path);
    if (path != path_ || stamp != stamp_) {
        path_ = path;
        stamp_ = stamp;
        faults_ = stamp == 0 ? FaultSet{} : LoadFaults(files);
    }
    return faults_;
}

// Each call counts dropAfter down and drops when it reaches 0, so dropAfter 2 drops on the second
// call. Only the first fail entry with a matching name answers. A count-0 entry is never removed
// but still marks the set changed.
FaultInjector::Outcome FaultInjector::Apply(FaultSet& faults, const char* entryPoint) {
    Outcome out;
    if (faults.dropAfter > 0) {
        out.drop = --faults.dropAfter == 0;
        out.changed = true;
    }
    for (auto it = faults.fails.begin(); it != faults.fails.end(); ++it) {
        if (!SameName(it->entryPoint, entryPoint)) continue;
        out.answer = it->result;
        // Erasing invalidates it, so the loop breaks at once.
        if (it->count > 0 && --it->count == 0) faults.fails.erase(it);
        out.changed = true;
        break;
    }
    return out;
}

std::optional<std::int32_t> FaultInjector::Enter(const DeviceFiles& files, const char* entryPoint, bool* dropped) {
    std::unique_lock<std::mutex> lock(mutex_);
    FaultSet faults = Current(files);
    // With no faults nothing is locked on disk and the entry point proceeds normally.
    if (faults.Empty()) return std::nullopt;
    FaultSet counted = faults;
    // Counting on a copy first tells whether the file must be written back at all.
    Outcome out = Apply(counted, entryPoint);
    if (out.changed) {
        // A fault that counts is read, counted and written back under the folder's lock, which
        // StoreFaults takes too: a change made meanwhile (the faults cleared) is counted from,
        // never written over.
        DeviceLock folder(files);
        if (folder.held()) {
            counted = LoadFaults(files);
            out = Apply(counted, entryPoint);
        }
        if (out.changed) WriteFaults(files, counted);
        // Updates the cache and its stamp so the next Current does not reread this process's own
        // write.
        faults = counted;
        faults_ = counted;
        stamp_ = Stamp(FaultsPath(files));
    }
    if (out.drop) {
        files.SetPlugged(false);
        if (dropped != nullptr) *dropped = true;
    }
    // Released before sleeping, so other threads are not held up for slowMs.
    lock.unlock();
    if (faults.slowMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(faults.slowMs));
    // nullopt means the entry point goes on with its real work.
    return out.answer;
}

bool FaultInjector::RestartMayEnd(const DeviceFiles& files) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Goes through Current each time, so clearing the file lets a waiting restart end.
    return !Current(files).hangRestart;
}

}  // namespace halvren::emu
