#include "emulator/core/StateFolder.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <fstream>
#include <string>
#include <thread>

#include "emulator/core/Factory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace halvren::emu {

namespace {

unsigned long CurrentProcessId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

bool ProcessAlive(unsigned long pid) {
#ifdef _WIN32
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
    const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return alive;
#else
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

fs::path EnvPath(const char* name) {
#ifdef _WIN32
    std::wstring wname(name, name + std::char_traits<char>::length(name));
    if (const wchar_t* w = _wgetenv(wname.c_str()); w != nullptr && *w != 0) return fs::path(w);
#endif
    const char* v = std::getenv(name);
    if (v == nullptr || *v == 0) return {};
    return fs::path(v);
}

std::atomic<LockTakenHook>& TakenHook() {
    static std::atomic<LockTakenHook> hook{nullptr};
    return hook;
}

constexpr const char* kOwnerFile = "owner";

// "<process id> <number of this hold>" and a line end (a name without it is not written whole
// yet): the number tells apart two holds of one process.
std::string NewOwnerText() {
    static std::atomic<std::uint64_t> holds{0};
    static const std::uint64_t salt = std::random_device{}();
    return std::to_string(CurrentProcessId()) + " " + std::to_string(salt) + "-" + std::to_string(++holds) + "\n";
}

// The name in a lock ("" when there is none, or it is not written whole yet).
std::string OwnerOf(const fs::path& lock) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(lock / kOwnerFile, bytes)) return {};
    std::string text(bytes.begin(), bytes.end());
    return !text.empty() && text.back() == '\n' ? text : std::string();
}

// True when the lock's holder (named `owner`) has ended, or the lock names nobody and is older
// than a few seconds (its holder ended between making the folder and naming itself).
bool LockIsAbandoned(const fs::path& lock, const std::string& owner) {
    if (!owner.empty()) {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(owner.c_str(), &end, 10);
        if (end != owner.c_str() && pid != 0) return !ProcessAlive(pid);
    }
    std::error_code ec;
    const auto stamp = fs::last_write_time(lock, ec);
    return !ec && fs::file_time_type::clock::now() - stamp > std::chrono::seconds(5);
}

// Removes a lock that `owner` holds ("" for one that names nobody). On Windows a file that another
// process has open at that moment (a waiter reading the name) cannot be removed, so each step is
// tried again for a while: a lock left behind by a live holder would shut every other caller out.
// A lock that meanwhile names someone else is theirs and stays.
void BreakLock(const fs::path& lock, const std::string& owner) {
    using namespace std::chrono;
    const auto until = steady_clock::now() + seconds(2);
    std::error_code ec;
    if (!owner.empty()) {
        while (OwnerOf(lock) == owner) {
            if (fs::remove(lock / kOwnerFile, ec) || steady_clock::now() > until) break;
            std::this_thread::sleep_for(milliseconds(1));
        }
        if (OwnerOf(lock) == owner) return;
    }
    // The folder, while it names nobody (a taker names itself right after making it).
    while (fs::exists(lock, ec) && !fs::exists(lock / kOwnerFile, ec)) {
        if (fs::remove(lock, ec) || steady_clock::now() > until) return;
        std::this_thread::sleep_for(milliseconds(1));
    }
}

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

fs::path DefaultStateDir() {
    if (fs::path p = EnvPath("NORVELA_EMULATOR_DIR"); !p.empty()) return p;
#ifdef _WIN32
    for (const char* base : {"LOCALAPPDATA", "APPDATA"}) {
        if (fs::path p = EnvPath(base); !p.empty()) return p / "Norvela" / "Emulator";
    }
#else
    if (fs::path p = EnvPath("XDG_STATE_HOME"); !p.empty()) return p / "norvela-emulator";
    if (fs::path p = EnvPath("HOME"); !p.empty()) return p / ".local" / "state" / "norvela-emulator";
#endif
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    return (ec ? fs::path(".") : tmp) / "norvela-emulator";
}

long EnvNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == 0) return fallback;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    return (end != nullptr && *end == 0 && n >= 0) ? n : fallback;
}

bool ReadFileBytes(const fs::path& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || size > (1 << 24)) return false;
    in.seekg(0, std::ios::beg);
    out.assign(static_cast<std::size_t>(size), 0);
    if (size > 0) in.read(reinterpret_cast<char*>(out.data()), size);
    return static_cast<bool>(in);
}

bool WriteFileAtomically(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // The aside file is this write's own: two writers of one file at once (a library and the
    // control tool, or two threads of one process) never write into or rename away each other's.
    static std::atomic<std::uint64_t> writes{0};
    fs::path aside = path;
    aside += ".new." + std::to_string(CurrentProcessId()) + "." + std::to_string(++writes);
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(aside, ec);
            return false;
        }
    }
    fs::rename(aside, path, ec);
    if (ec) {
        fs::remove(aside, ec);
        return false;
    }
    return true;
}

void SetLockTakenHook(LockTakenHook hook) { TakenHook().store(hook); }

DeviceFiles::DeviceFiles(fs::path dir, Family family) : dir_(std::move(dir)), family_(family) {}

fs::path DeviceFiles::File(const char* suffix) const {
    return dir_ / (std::string(Info(family_).tag) + suffix);
}

fs::path DeviceFiles::ImagePath() const { return File(".img"); }

bool DeviceFiles::Lock(bool createFolder) const {
    std::error_code ec;
    if (createFolder) fs::create_directories(dir_, ec);
    const fs::path lock = File(".lock");
    using namespace std::chrono;
    const auto start = steady_clock::now();
    while (true) {
        if (fs::create_directory(lock, ec)) {
            // Written in place: a look at a half-written name finds nobody and leaves a fresh lock be.
            const std::string owner = NewOwnerText();
            {
                std::ofstream out(lock / kOwnerFile, std::ios::binary | std::ios::trunc);
                out << owner;
                if (!out.flush()) {
                    out.close();
                    fs::remove(lock / kOwnerFile, ec);
                    BreakLock(lock, std::string());
                    if (steady_clock::now() - start > lockWait_) return false;
                    continue;
                }
            }
            holding_ = owner;
            if (LockTakenHook hook = TakenHook().load()) hook(*this);
            return true;
        }
        if (!fs::is_directory(dir_, ec)) {
            // The folder went away (or never was): make it again, or give up at once.
            if (!createFolder || !fs::create_directories(dir_, ec)) return false;
            continue;
        }
        if (const std::string owner = OwnerOf(lock); LockIsAbandoned(lock, owner)) {
            BreakLock(lock, owner);
            continue;
        }
        if (steady_clock::now() - start > lockWait_) return false;
        std::this_thread::sleep_for(milliseconds(1));
    }
}

void DeviceFiles::Unlock() const {
    if (holding_.empty()) return;
    const fs::path lock = File(".lock");
    // Only the holder's own lock goes; one broken and taken by another is left to it.
    BreakLock(lock, holding_);
    holding_.clear();
}

Image DeviceFiles::Load() const {
    Image image;
    if (ReadFileBytes(ImagePath(), image) && image.size() == Info(family_).imageSize) return image;
    return FactoryImage(family_, 0);
}

bool DeviceFiles::Store(const Image& image) const {
    if (image.size() != Info(family_).imageSize) return false;
    return WriteFileAtomically(ImagePath(), image);
}

bool DeviceFiles::Plugged() const {
    std::error_code ec;
    return !fs::exists(File(".unplugged"), ec);
}

bool DeviceFiles::SetPlugged(bool plugged) const {
    std::error_code ec;
    if (plugged) {
        fs::remove(File(".unplugged"), ec);
        return !ec;
    }
    return WriteFileAtomically(File(".unplugged"), {'1', '\n'});
}

Variant DeviceFiles::GetVariant() const {
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(File(".variant"), bytes)) return Variant::Basic;
    return Trim(std::string(bytes.begin(), bytes.end())) == "strip" ? Variant::Strip : Variant::Basic;
}

bool DeviceFiles::SetVariant(Variant v) const {
    std::string s = v == Variant::Strip ? "strip\n" : "basic\n";
    return WriteFileAtomically(File(".variant"), std::vector<std::uint8_t>(s.begin(), s.end()));
}

std::uint64_t DeviceFiles::Presses() const {
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(File(".presses"), bytes)) return 0;
    return std::strtoull(Trim(std::string(bytes.begin(), bytes.end())).c_str(), nullptr, 10);
}

bool DeviceFiles::AddPress() const {
    std::string s = std::to_string(Presses() + 1) + "\n";
    return WriteFileAtomically(File(".presses"), std::vector<std::uint8_t>(s.begin(), s.end()));
}

}  // namespace halvren::emu
