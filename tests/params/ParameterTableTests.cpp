#include "params/ParameterTable.h"

#include <gtest/gtest.h>

TEST (ParameterTable, Placeholder)
{
    EXPECT_EQ (param_ids[0], "TD_THRESHOLD_A");
}
