// Loading a full Velk library file (204 800 bytes, 853 records) and decoding every record into
// the rows a macro page shows. Reports records per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "keys/TextLookup.h"
#include "macro/MacroCodec.h"
#include "macro/MacroFiles.h"
#include "macro/MacroPageModel.h"
#include "macro/pages/MacroListUI.h"
#include "macro/pages/MacroManagerPage.h"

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

// A canvas that draws nothing: what is measured is the program's own work for a paint.
class NullCanvas final : public kit::Canvas {
 public:
    void FillRect(const kit::Rect&, kit::Color) override {}
    void FillGradient(const kit::Rect&, kit::Color, kit::Color, bool) override {}
    void DrawBorder(const kit::Rect&, kit::Color, int, kit::Size) override {}
    void DrawLine(kit::Point, kit::Point, kit::Color, int) override {}
    void DrawImage(const kit::Rect&, const kit::ImageDraw&) override {}
    void DrawText(const kit::Rect&, const std::wstring& text, const kit::FontSpec&, kit::Color, std::uint32_t) override {
        benchmark::DoNotOptimize(text.data());
    }
    void PushClip(const kit::Rect&) override {}
    void PopClip() override {}
};

// The library as the file page holds it after loading.
MacroLibrary LoadedFullLibrary() {
    MacroLibrary library(MacroFamily::Velk);
    const auto bytes = FullVelkLibrary();
    library.records = ParseMacroRecords(bytes, 16, 224, kCutWalkFile);
    return library;
}

// A full library's names put into the page's name list and drawn (the rows in view).
void BM_ListFullVelkLibraryNames(benchmark::State& state) {
    const MacroLibrary library = LoadedFullLibrary();
    halvren::macro::pages::MacroListUI list;
    list.SetPos({0, 0, 300, 420});
    NullCanvas canvas;
    std::vector<std::wstring> groups;
    for (auto _ : state) {
        list.SetRows(halvren::macro::pages::NameRows(library, MacroPageKind::File, groups));
        list.DoPaint(canvas, list.GetPos());
    }
    state.counters["names"] = static_cast<double>(list.RowCount());
    state.counters["rows drawn"] = static_cast<double>(list.LastPaintedRows());
}
BENCHMARK(BM_ListFullVelkLibraryNames)->Unit(benchmark::kMicrosecond);

// Selecting a macro of the full library: its rows decoded (without texts), put into the content
// list and drawn, the texts of the rows in view built as they are drawn.
void BM_ShowSelectedMacroRows(benchmark::State& state) {
    const MacroLibrary library = LoadedFullLibrary();
    halvren::macro::pages::MacroListUI content;
    content.SetPos({0, 0, 500, 300});
    MacroEditor editor(MacroFamily::Velk);
    content.SetTextSource([&](int i) { return halvren::macro::pages::ContentRowText(editor, i, kTexts); });
    NullCanvas canvas;
    std::size_t next = 0;
    for (auto _ : state) {
        editor.Show(library.records[next]->data);
        content.SetRows(halvren::macro::pages::ContentRows(editor));
        content.DoPaint(canvas, content.GetPos());
        next = (next + 1) % library.records.size();
    }
    state.counters["rows drawn"] = static_cast<double>(content.LastPaintedRows());
}
BENCHMARK(BM_ShowSelectedMacroRows)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
