// The default-profile buttons of every mouse page replace everything the mouse holds: each asks
// first, in the skin's message box, and Cancel leaves the mouse and the page as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VelkPageFixture.h"

namespace velktest {
namespace {

namespace hl = kit::headless;
using halvren::device::Family;

struct QuestionCase {
  Family family;
  int button;             // 1 to 3
  const wchar_t* name;    // the button's name
};

void PrintTo(const QuestionCase& c, std::ostream* os) { *os << kit::ToUtf8(c.name); }

class ResetQuestion : public VelkPageTest, public ::testing::WithParamInterface<QuestionCase> {
 public:
  ResetQuestion() { family = GetParam().family; }
};

TEST_P(ResetQuestion, CancelLeavesTheMouseAndThePageAsTheyWere) {
  const QuestionCase& c = GetParam();
  ASSERT_TRUE(OpenPage());
  ASSERT_TRUE(Settle());
  const halvren::emu::Image before = DeviceImage();
  log.entries.clear();
  AnswerQuestions(false);
  ASSERT_TRUE(hl::Click(Find(c.name)));
  backend->Pump();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(questions, std::vector<std::wstring>{RestoreQuestion(c.button)});
  EXPECT_NE(questions[0].find(std::to_wstring(c.button)), std::wstring::npos) << "the question names the profile";
  EXPECT_TRUE(log.Writes().empty()) << "no command was asked for";
  EXPECT_FALSE(frame->JobRunning());
  EXPECT_EQ(DeviceImage(), before);
  EXPECT_TRUE(RootEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ResetQuestion,
    ::testing::Values(QuestionCase{Family::Velk, 1, L"reset_data_Velk_1"}, QuestionCase{Family::Velk, 3, L"reset_data_Velk_3"},
                      QuestionCase{Family::Dorn, 2, L"reset_data2_Dorn"}, QuestionCase{Family::Quill, 1, L"reset_data_Quill_1"},
                      QuestionCase{Family::Brisa, 2, L"reset_data_Brisa_2"},
                      QuestionCase{Family::Brisa_Driver, 3, L"reset_data_Brisa_Driver_3"}),
    [](const auto& info) { return kit::ToUtf8(info.param.name); });

}  // namespace
}  // namespace velktest
