#include <gtest/gtest.h>

#include "app/run_stage.h"

namespace {

using app::Form;
using app::RunStage;

// Each form acts at its one stage, never under a question; a form that acts at the wrong stage
// installs under a question, or ends a failed run as if it had succeeded.
TEST(FormActs, OnlyTheFormThatTheUserSeesActsAndNothingUnderAQuestion) {
  struct Case {
    Form form;
    RunStage stage;
    bool questionUp;
    bool acts;
  };
  const Case cases[] = {
      {Form::kWelcome, RunStage::kBeforeInstalling, false, true},
      {Form::kWelcome, RunStage::kBeforeInstalling, true, false},
      {Form::kWelcome, RunStage::kInstalling, false, false},
      {Form::kWelcome, RunStage::kFailed, false, false},
      {Form::kWelcome, RunStage::kFilesReplaced, false, false},
      {Form::kWelcome, RunStage::kInstalled, false, false},
      {Form::kCompletion, RunStage::kBeforeInstalling, false, false},
      {Form::kCompletion, RunStage::kInstalling, false, false},
      {Form::kCompletion, RunStage::kFailed, false, false},
      {Form::kCompletion, RunStage::kFilesReplaced, false, false},
      {Form::kCompletion, RunStage::kInstalled, false, true},
      {Form::kCompletion, RunStage::kInstalled, true, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << "form " << static_cast<int>(row.form) << ", stage "
                                    << static_cast<int>(row.stage) << ", question " << row.questionUp);
    EXPECT_EQ(app::FormActs(row.form, row.stage, row.questionUp), row.acts);
  }
}

}  // namespace
