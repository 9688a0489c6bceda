// Display text of a mouse button's function (ButtonAssignment).
//
// Building the text of a rapid-fire assignment (four-byte families, type 6) teaches the family's
// model the slot's interval and continuous flag, and building the text of a recoil-preset
// assignment (type 11) stores its param3 as the model's recoilParam. The model is reached
// through AssignmentModelSink, macro names through MacroNameSource, so this library depends on
// neither the mouse pages nor the macro library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "keys/KeyCodes.h"
#include "keys/TextLookup.h"

namespace halvren::keys {

// ---------------------------------------------------------------------------------------------
// Model side
// ---------------------------------------------------------------------------------------------

// The parts of a family's profile model that building an assignment text writes.
class AssignmentModelSink {
public:
    static constexpr int kFireSlotCount = 3;

    virtual ~AssignmentModelSink() = default;

    // Rapid-fire slot 0, 1 or 2 (slots 1 to 3 on screen).
    virtual std::uint32_t FireSlotCountIndex(int slot) const = 0;
    virtual void SetFireSlotInterval(int slot, std::uint32_t interval) = 0;
    virtual void SetFireSlotContinuous(int slot, std::uint8_t continuous) = 0;

    virtual void SetRecoilParam(std::uint8_t value) = 0;
};

// Sink over any model with `firePresets[0..2]` (each with `countIndex`, `interval`,
// `continuous`) and a `recoilParam` byte, as the mouse profile models have.
template <class Model>
class ProfileModelSink final : public AssignmentModelSink {
public:
    explicit ProfileModelSink(Model& model) : model_(model) {}

    std::uint32_t FireSlotCountIndex(int slot) const override {
        return static_cast<std::uint32_t>(model_.firePresets[static_cast<std::size_t>(slot)].countIndex);
    }
    void SetFireSlotInterval(int slot, std::uint32_t interval) override {
        model_.firePresets[static_cast<std::size_t>(slot)].interval = interval;
    }
    void SetFireSlotContinuous(int slot, std::uint8_t continuous) override {
        model_.firePresets[static_cast<std::size_t>(slot)].continuous = continuous;
    }
    void SetRecoilParam(std::uint8_t value) override { model_.recoilParam = value; }

private:
    Model& model_;
};

// ---------------------------------------------------------------------------------------------
// Macro names
// ---------------------------------------------------------------------------------------------

// Where the name of a macro with a given device id comes from.
class MacroNameSource {
public:
    virtual ~MacroNameSource() = default;
    // The name of the first macro with this id, or nullopt when there is none.
    virtual std::optional<std::wstring> FindMacroName(std::uint16_t id) = 0;
};

// Source over a list of macro records (or of pointers to them, e.g. unique_ptr) that carry
// `macroId` (an integer, -1 when the macro is not on the device) and `name` (a wide string);
// searched in list order. The list is held by reference and must outlive the source.
template <class List>
class MacroListNames final : public MacroNameSource {
public:
    explicit MacroListNames(const List& list) : list_(list) {}
    std::optional<std::wstring> FindMacroName(std::uint16_t id) override {
        for (const auto& element : list_) {
            if constexpr (requires { element->macroId; }) {
                if (element && Matches(*element, id)) return std::wstring(element->name);
            } else {
                if (Matches(element, id)) return std::wstring(element.name);
            }
        }
        return std::nullopt;
    }

private:
    template <class Record>
    static bool Matches(const Record& m, std::uint16_t id) {
        return static_cast<long long>(m.macroId) == static_cast<long long>(id);
    }

    const List& list_;
};

// A plain (id, name) list, searched in order.
class MacroNameTable final : public MacroNameSource {
public:
    MacroNameTable() = default;
    explicit MacroNameTable(std::vector<std::pair<std::uint16_t, std::wstring>> entries)
        : entries_(std::move(entries)) {}
    void Add(std::uint16_t id, std::wstring name) { entries_.emplace_back(id, std::move(name)); }
    std::optional<std::wstring> FindMacroName(std::uint16_t id) override;

private:
    std::vector<std::pair<std::uint16_t, std::wstring>> entries_;
};

// Reads one macro by id from the family's device library (three-byte families).
class DeviceMacroReader {
public:
    virtual ~DeviceMacroReader() = default;
    // The name of the device's macro with this id, or nullopt when the read fails.
    virtual std::optional<std::wstring> ReadMacroName(std::uint16_t id) = 0;
};

// The family's cache of device macros: a miss reads the macro from the device and keeps it.
// A failed read is not kept, so a later lookup asks the device again.
class DeviceMacroNameCache final : public MacroNameSource {
public:
    explicit DeviceMacroNameCache(DeviceMacroReader* reader = nullptr) : reader_(reader) {}

    void SetReader(DeviceMacroReader* reader) { reader_ = reader; }
    std::optional<std::wstring> FindMacroName(std::uint16_t id) override;

    // Keeps a name without asking the device (after writing a macro under that id).
    void Remember(std::uint16_t id, std::wstring name) { names_[id] = std::move(name); }
    // Drops one id (its macro moved or was removed) or everything (a new device read).
    void Forget(std::uint16_t id) { names_.erase(id); }
    void Clear() { names_.clear(); }
    std::size_t Size() const { return names_.size(); }

private:
    DeviceMacroReader* reader_;
    std::map<std::uint16_t, std::wstring> names_;
};

// ---------------------------------------------------------------------------------------------
// Assignment text
// ---------------------------------------------------------------------------------------------

struct AssignmentTextContext {
    const TextLookup& texts;
    // Four-byte families: receives the rapid-fire and recoilParam write-back. May be null.
    AssignmentModelSink* model = nullptr;
    // The family's macro list (macro names, in list order). May be null.
    MacroNameSource* macroList = nullptr;
    // Three-byte families: the cache of device macros, asked when the list has no such id.
    MacroNameSource* deviceMacros = nullptr;
};

// The display text of an assignment in a family; empty for anything without a text.
// Three-byte families read type, param1 and param2 only.
std::wstring AssignmentText(MouseFamily family, const ButtonAssignment& a,
                            const AssignmentTextContext& context);

// The same with the stored bytes given one by one (three-byte families ignore param3).
std::wstring AssignmentText(MouseFamily family, std::uint8_t type, std::uint8_t param1,
                            std::uint8_t param2, std::uint8_t param3,
                            const AssignmentTextContext& context);

// Language text number of a recoil-preset assignment's param1 (type 11, or type 12 in the
// three-byte families), or 0 when that value shows nothing in the family.
int RecoilPresetTextNumber(MouseFamily family, std::uint8_t param1);

// True when (param1, param2) of a macro assignment is the family's built-in left-button macro.
bool IsBuiltinMacro(MouseFamily family, std::uint8_t param1, std::uint8_t param2);

// The macro id of a macro assignment: param1 × 256 + param2.
constexpr std::uint16_t MacroIdOf(const ButtonAssignment& a) {
    return static_cast<std::uint16_t>(a.param1 << 8 | a.param2);
}

// A four-byte rapid-fire assignment: param1 = countIndex (low nibble) | 0x10, | 0x80 when
// continuous; param2:param3 = interval, high byte first.
ButtonAssignment RapidFireAssignment(std::uint32_t countIndex, std::uint32_t interval,
                                     bool continuous);

// A four-byte recoil-preset assignment for `preset` (0 to 6) on a device with `recordCount`
// records (7 or 10): param1 = first record (+ 16 with keep-left), param2 = number of records
// (1 when only the first record is in use), param3 = recoilParam. nullopt for an unknown
// preset or record count.
std::optional<ButtonAssignment> RecoilAssignment(int preset, int recordCount, bool firstRecordOnly,
                                                 bool keepLeft, std::uint8_t recoilParam);

}  // namespace halvren::keys
