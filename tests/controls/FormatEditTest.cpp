#include "FormatEdit.h"
#include <gtest/gtest.h>
TEST(FormatEdit, Builds) { kelvanor::TIntEdit e; EXPECT_EQ(e.Value(), 0); }
