#include "emulator/core/DeviceHost.h"

#include <algorithm>

#include "device/DeviceIds.h"
#include "emulator/core/HidEvents.h"

namespace halvren::emu {

namespace {
int ProductIdOf(Family family) {
    switch (family) {
        case Family::Tarn: return halvren::device::kKeyboardProductId;
        case Family::Brisa:
        case Family::Brisa_Driver: return halvren::device::kBrisaProductId;
        default: return halvren::device::kMouseProductId;
    }
}
}  // namespace

DeviceHost::DeviceHost(Family family) : family_(family), files_(DefaultStateDir(), family) {
    DeviceLock lock(files_, false);
    pressesSeen_ = files_.Presses();
    pressesSeenByWorking_ = pressesSeen_;
}

DeviceFiles& DeviceHost::FilesLocked() {
    std::filesystem::path dir = DefaultStateDir();
    if (dir != files_.dir()) {
        files_ = DeviceFiles(dir, family_);
        working_.reset();
        restarting_ = false;
        backUnreported_ = false;
        // What the device looks like when this folder is taken up is where the library's thread
        // starts from: a plug or unplug after this moment is announced, even when it comes before
        // the thread's next look.
        visible_ = files_.Plugged();
        visibleKnown_ = true;
        DeviceLock lock(files_, false);
        pressesSeen_ = files_.Presses();
        pressesSeenByWorking_ = pressesSeen_;
    }
    return files_;
}

DeviceHost::~DeviceHost() {
    {
        std::lock_guard<std::mutex> g(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool DeviceHost::PresentLocked(bool lookUpFolder) {
    DeviceFiles& files = lookUpFolder ? FilesLocked() : files_;
    if (restarting_ && (std::chrono::steady_clock::now() < restartUntil_ || !faults_.RestartMayEnd(files))) return false;
    return files.Plugged();
}

bool DeviceHost::Present() {
    std::lock_guard<std::mutex> g(mutex_);
    return PresentLocked();
}

int DeviceHost::WriteImage(const Image& image, bool restart) {
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (!PresentLocked()) return kFail;
        if (image.size() != Info(family_).imageSize) return kFail;
        DeviceLock lock(files_);
        if (!lock.held() || !files_.Store(image)) return kFail;
        // A restarted device starts from what it stores; the working copy is read again.
        working_.reset();
    }
    if (restart) Restart();
    return kOk;
}

bool DeviceHost::EnsureWorkingLocked() {
    DeviceLock lock(files_);
    if (!lock.held()) return false;
    return EnsureWorkingHeld();
}

bool DeviceHost::EnsureWorkingHeld() {
    if (!working_) {
        working_ = files_.Load();
        pressesSeenByWorking_ = files_.Presses();
        return true;
    }
    SyncPressesLocked();
    return true;
}

// A press of the device's own buttons changes the device; the working copy follows it so that
// the next commit does not undo the press. Called with the folder lock held.
void DeviceHost::SyncPressesLocked() {
    const std::uint64_t presses = files_.Presses();
    if (presses == pressesSeenByWorking_) return;
    pressesSeenByWorking_ = presses;
    const Image device = files_.Load();
    (*working_)[brisa::kKeyMode] = device[brisa::kKeyMode];
    (*working_)[brisa::kCpiCurrent] = device[brisa::kCpiCurrent];
}

int DeviceHost::LoadWorking() {
    std::lock_guard<std::mutex> g(mutex_);
    if (!PresentLocked()) return kFail;
    DeviceLock lock(files_);
    if (!lock.held()) return kFail;
    working_ = files_.Load();
    pressesSeenByWorking_ = files_.Presses();
    return ImageUsable(family_, *working_) ? kOk : kUnusable;
}

int DeviceHost::CommitWorking(std::size_t from, std::size_t to) {
    std::lock_guard<std::mutex> g(mutex_);
    if (!PresentLocked()) return kFail;
    // One hold of the folder lock from the press check to the store: a press of the device's
    // buttons lands either before (and the working copy follows it) or after the commit.
    DeviceLock lock(files_);
    if (!lock.held()) return kFail;
    if (!EnsureWorkingHeld()) return kFail;
    Image device = files_.Load();
    const bool usable = ImageUsable(family_, device);
    to = std::min(to, device.size());
    for (std::size_t i = from; i < to; ++i) {
        if (family_ == Family::Brisa_Driver && i >= brisa::kHostBytes && i < brisa::kHostBytes + 4) continue;
        device[i] = (*working_)[i];
    }
    if (usable) Seal(family_, device);
    return files_.Store(device) ? kOk : kFail;
}

void DeviceHost::Restart() {
    const long ms = EnvNumber("NORVELA_EMULATOR_RESTART_MS", 1500);
    std::lock_guard<std::mutex> g(mutex_);
    restarting_ = true;
    backUnreported_ = false;
    // Only a restart that begins while a callback is registered is reported: a device cannot
    // report what happened before it was asked.
    restartWatched_ = reset_ != nullptr;
    restartUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    working_.reset();
    EnsureThreadLocked();
    wake_.notify_all();
}

void DeviceHost::SetChangeCallback(ChangeFn fn, void* context) {
    std::lock_guard<std::mutex> g(mutex_);
    change_ = fn;
    changeContext_ = context;
    if (fn != nullptr) EnsureThreadLocked();
}

void DeviceHost::SetResetCallback(ResetFn fn, void* context) {
    std::lock_guard<std::mutex> g(mutex_);
    reset_ = fn;
    resetContext_ = context;
    if (fn != nullptr) EnsureThreadLocked();
    wake_.notify_all();
}

std::optional<std::int32_t> DeviceHost::Enter(const char* entryPoint) {
    DeviceFiles files(DefaultStateDir(), family_);
    {
        std::lock_guard<std::mutex> g(mutex_);
        EnsureThreadLocked();
    }
    bool dropped = false;
    std::optional<std::int32_t> answer = faults_.Enter(files, entryPoint, &dropped);
    if (dropped) {
        // Pulled out by this call: the removal is told even if the device is back before the
        // thread's next look, as the system tells every removal.
        std::lock_guard<std::mutex> g(mutex_);
        removalOwed_ = true;
        wake_.notify_all();
    }
    return answer;
}

void DeviceHost::EnsureThreadLocked() {
    if (thread_.joinable()) return;
    // The thread starts from what the device looks like now, so that a plug or unplug after
    // this call is announced even when it comes before the thread's first look.
    if (!visibleKnown_) {
        visible_ = PresentLocked();
        visibleKnown_ = true;
    }
    // Read here, on the caller's thread: the library's own thread never reads the environment.
    poll_ = std::chrono::milliseconds(std::max(10L, EnvNumber("NORVELA_EMULATOR_POLL_MS", 100)));
    thread_ = std::thread([this] { Run(); });
}

// The library's own thread: watches the state folder for presses of the device's buttons and
// ends restarts.
void DeviceHost::Run() {
    std::unique_lock<std::mutex> g(mutex_);
    const auto poll = poll_;
    while (!stop_) {
        auto wait = poll;
        if (restarting_) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(restartUntil_ - std::chrono::steady_clock::now());
            // A restart held by a fault is looked at again at the poll interval.
            wait = left.count() > 0 ? std::min(left, poll) : poll;
            if (left.count() <= 0 && !faults_.RestartMayEnd(files_)) wait = poll;
            else if (left.count() <= 0) wait = std::chrono::milliseconds(0);
        }
        wake_.wait_for(g, wait);
        if (stop_) break;
        // The folder in use is the one the last call found; calls switch it, this thread does not.

        if (restarting_ && std::chrono::steady_clock::now() >= restartUntil_ && faults_.RestartMayEnd(files_)) {
            restarting_ = false;
            backUnreported_ = Info(family_).hasResetCallback && restartWatched_;
        }
        // The program hears of the device coming and going as the system would tell it.
        if (removalOwed_) {
            removalOwed_ = false;
            if (visibleKnown_ && visible_) {
                visible_ = false;
                g.unlock();
                DeliverHidEvent(HidEvent::Removal, halvren::device::kCommonVendorId, ProductIdOf(family_));
                g.lock();
                continue;
            }
        }
        const bool visible = !restarting_ && files_.Plugged();
        if (!visibleKnown_ || visible != visible_) {
            const bool announce = visibleKnown_;
            visibleKnown_ = true;
            visible_ = visible;
            if (announce) {
                g.unlock();
                DeliverHidEvent(visible ? HidEvent::Arrival : HidEvent::Removal, halvren::device::kCommonVendorId, ProductIdOf(family_));
                g.lock();
                continue;
            }
        }
        if (backUnreported_ && reset_ == nullptr) backUnreported_ = false;
        if (backUnreported_ && files_.Plugged()) {
            backUnreported_ = false;
            ResetFn fn = reset_;
            void* context = resetContext_;
            g.unlock();
            std::int32_t status = 0;
            fn(&status, context);
            g.lock();
            continue;
        }

        if (change_ == nullptr || !Info(family_).hasChangeCallback) continue;
        int profile = 0, stage = 0;
        bool pressed = false;
        {
            DeviceLock lock(files_, false);
            if (!lock.held()) continue;
            const std::uint64_t presses = files_.Presses();
            if (presses != pressesSeen_) {
                pressesSeen_ = presses;
                ProfileAndStage(family_, files_.Load(), profile, stage);
                pressed = true;
            }
        }
        if (pressed && PresentLocked(false)) {
            ChangeFn fn = change_;
            void* context = changeContext_;
            g.unlock();
            std::int32_t p = profile, s = stage;
            fn(&p, &s, context);
            g.lock();
        }
    }
}

}  // namespace halvren::emu
