// Loading a full Velk library file (204 800 bytes, 853 records) and decoding every record into
// the rows a macro page shows. Reports records per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "keys/TextLookup.h"
#include "macro/MacroCodec.h"
#include "macro/MacroFiles.h"

namespace fs = std::filesystem;
using namespace halvren::macro;

namespace {

const halvren::keys::MapTextLookup kTexts({{L"*054", L"Left"}, {L"*055", L"Right"}, {L"*056", L"Middle"},
                                           {L"*078", L"Back"}, {L"*079", L"Forward"}});

// A library of full-size macros: keys, delays, buttons and moves up to the space limit.
std::vector<std::uint8_t> FullVelkLibrary() {
    std::mt19937 random(1234);
    MacroList records;
    const std::size_t count = kMacroReadBufferBytes / FormatOf(MacroFamily::Velk).recordBytes;
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<MacroRow> rows;
        while (true) {
            MacroRow row;
            switch (random() % 4) {
                case 0: row = MakeRow(MacroFamily::Velk, 0x82, 4 + random() % 26, kTexts); break;
                case 1: row = MakeRow(MacroFamily::Velk, 0xFE, random() % 2000, kTexts); break;
                case 2: row = MakeRow(MacroFamily::Velk, 0xA1, 0xA1, kTexts); break;
                default: row = MakeMoveRows(MacroFamily::Velk, static_cast<int>(random() % 255) - 127, 3)[0]; break;
            }
            rows.push_back(row);
            if (!EncodedSizeFits(MacroFamily::Velk, rows, kLoopCount, 3)) break;
        }
        auto r = std::make_unique<MacroRecord>();
        r->name = L"Macro " + std::to_wstring(i);
        r->data = EncodeMacro(MacroFamily::Velk, rows, {kLoopCount, 2});
        records.push_back(std::move(r));
    }
    std::vector<std::uint8_t> bytes = SerializeMacroRecords(records, 16, 224);
    bytes.resize(kMacroReadBufferBytes, 0);  // 80 bytes of a partial record at the end
    return bytes;
}

void BM_LoadAndDecodeFullVelkLibrary(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / "halvren-macro-bench";
    fs::create_directories(dir);
    const fs::path file = dir / "MacroMouseVelkData.hex";
    {
        const auto bytes = FullVelkLibrary();
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    MacroLibrary library(MacroFamily::Velk);
    MacroPaths paths;
    std::size_t records = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        if (!LoadLibraryFile(library, WideFromPath(file), true, paths)) {
            state.SkipWithError("library did not load");
            break;
        }
        for (const auto& r : library.records) {
            const DecodedMacro m = DecodeMacro(MacroFamily::Velk, r->data, kTexts);
            rows += m.rows.size();
            benchmark::DoNotOptimize(m.rows.data());
        }
        records += library.records.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(records));
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    state.counters["rows/record"] = records ? static_cast<double>(rows) / static_cast<double>(records) : 0.0;
    fs::remove_all(dir);
}
BENCHMARK(BM_LoadAndDecodeFullVelkLibrary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
