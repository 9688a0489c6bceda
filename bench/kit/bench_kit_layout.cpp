// Building and laying out a 500-control layout from XML (the goal: well under 5 ms for the whole job).
#include <benchmark/benchmark.h>

#include <string>

#include "kit/Kit.h"
#include "kit/headless/HeadlessBackend.h"

namespace {

// 1 root + 1 list + 49 rows of (1 row + 9 controls) + 9 list rows = 500 controls.
std::string MakeLayout() {
  // The Window's size 1310,749 is the size BM_BuildAndLayout500 later passes to OnResize; the
  // quotes inside the Default value are written as &quot; because they sit inside an XML
  // attribute.
  std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window size=\"1310,749\">\n"
                  "<Font id=\"0\" name=\"Tahoma\" size=\"12\" default=\"true\"/>\n"
                  "<Default name=\"Button\" value=\"textcolor=&quot;#FF202020&quot; height=&quot;24&quot;\"/>\n"
                  "<VerticalLayout name=\"root\" inset=\"4,4,4,4\" childpadding=\"2\">\n";
  // Each pass appends one row named by r, so r = 48 gives names such as slider_48 and edit_48, and
  // the label text runs from *010 at r = 0 to *058 at r = 48.
  for (int r = 0; r < 49; ++r) {
    std::string n = std::to_string(r);
    x += "<HorizontalLayout height=\"14\" childpadding=\"3\">";
    x += "<Label name=\"label_" + n + "\" text=\"*0" + std::to_string(10 + r) + "\" width=\"80\"/>";
    x += "<Button name=\"btn_" + n + "\" text=\"Go\" width=\"60\" normalimage=\"file='b.png' corner='2,2,2,2'\"/>";
    // Both options of a row share the group g plus the row number, so each of the 49 rows forms
    // its own group with option a selected.
    x += "<Option name=\"opt_" + n + "_a\" group=\"g" + n + "\" selected=\"true\" width=\"40\"/>";
    x += "<Option name=\"opt_" + n + "_b\" group=\"g" + n + "\" width=\"40\"/>";
    x += "<CheckBox name=\"check_" + n + "\" width=\"40\"/>";
    x += "<Edit name=\"edit_" + n + "\" numberonly=\"true\" maxchar=\"4\" width=\"60\"/>";
    x += "<Slider name=\"slider_" + n + "\" min=\"0\" max=\"100\" value=\"50\"/>";
    x += "<Control name=\"spacer_" + n + "\" width=\"10\"/>";
    x += "<Label name=\"value_" + n + "\" text=\"%{name}\" float=\"true\" pos=\"0,0,30,14\"/>";
    x += "</HorizontalLayout>\n";
  }
  x += "<List name=\"list\" height=\"100\">";
  // Nine list elements, each with userdata equal to its index, complete the count of 500.
  for (int i = 0; i < 9; ++i) x += "<ListLabelElement text=\"row " + std::to_string(i) + "\" userdata=\"" + std::to_string(i) + "\"/>";
  x += "</List>\n</VerticalLayout>\n</Window>\n";
  return x;
}

// Counts every control that Visit passes to the callback; the callback returns true each time.
int CountControls(kit::Control* root) {
  int n = 0;
  root->Visit([&](kit::Control*) {
    ++n;
    return true;
  });
  return n;
}

// The whole job: parse, build, attach to a window's paint manager, lay out.
void BM_BuildAndLayout500(benchmark::State& state) {
  kit::headless::HeadlessBackend backend;
  const std::string xml = MakeLayout();
  int controls = 0;
  for (auto _ : state) {
    // A new PaintManager and DialogBuilder are made on each iteration, so each one times a full
    // parse, build, attach and layout with nothing carried over.
    kit::PaintManager pm;
    kit::DialogBuilder builder;
    kit::Control* root = builder.CreateFromBuffer(xml, L"bench.xml", nullptr, &pm);
    // A failed build stops the benchmark with an error rather than timing an empty iteration.
    if (!root) {
      state.SkipWithError("layout not built");
      return;
    }
    pm.AttachDialog(root);
    pm.OnResize({1310, 749});
    pm.LayoutIfNeeded();
    // Counting runs inside the timed loop, and only the last iteration's count is reported.
    controls = CountControls(root);
    // The upper-case name stands for slider_48 of the last row, so the lookup is part of the timed
    // work.
    benchmark::DoNotOptimize(pm.FindControl(L"SLIDER_48"));
  }
  state.counters["controls"] = controls;
}
BENCHMARK(BM_BuildAndLayout500)->Unit(benchmark::kMillisecond);

// Only the XML parse of the same layout.
void BM_ParseOnly500(benchmark::State& state) {
  const std::string xml = MakeLayout();
  for (auto _ : state) {
    kit::XmlResult r = kit::ParseXmlBuffer(xml, L"bench.xml");
    benchmark::DoNotOptimize(r.ok);
  }
}
BENCHMARK(BM_ParseOnly500)->Unit(benchmark::kMillisecond);

// A relayout of the built tree (a window resize).
void BM_Relayout500(benchmark::State& state) {
  kit::headless::HeadlessBackend backend;
  kit::PaintManager pm;
  kit::DialogBuilder builder;
  pm.AttachDialog(builder.CreateFromBuffer(MakeLayout(), L"bench.xml", nullptr, &pm));
  int width = 1310;
  for (auto _ : state) {
    // Alternates between 1200 and 1310 so that each OnResize gets a size different from the one
    // before.
    width = width == 1310 ? 1200 : 1310;
    pm.OnResize({width, 749});
    pm.LayoutIfNeeded();
  }
}
BENCHMARK(BM_Relayout500)->Unit(benchmark::kMicrosecond);

// Finding controls by name in any letter case.
void BM_FindControl500(benchmark::State& state) {
  kit::headless::HeadlessBackend backend;
  kit::PaintManager pm;
  kit::DialogBuilder builder;
  pm.AttachDialog(builder.CreateFromBuffer(MakeLayout(), L"bench.xml", nullptr, &pm));
  // Edit_37 differs in letter case from the built name edit_37.
  for (auto _ : state) benchmark::DoNotOptimize(pm.FindControl(L"Edit_37"));
}
BENCHMARK(BM_FindControl500);

}  // namespace

BENCHMARK_MAIN();
