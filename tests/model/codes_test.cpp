#include "model/codes.h"

#include <gtest/gtest.h>

namespace t6 {
namespace {

TEST(FrequencyList, TellingRows) {
    EXPECT_DOUBLE_EQ(EqFreqOfCode(0), 19.7);
}

}  // namespace
}  // namespace t6
