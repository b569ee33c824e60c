// tables_test.cpp: every row of the shared key and pointer tables (tests/cases) is a case of the
// driver's; a reader or a test that left rows out would pass on fewer.
#include <gtest/gtest.h>

#include "cases_played.h"

namespace {

TEST(SharedTables, EveryRowIsACaseOfTheRealProgram) {
    EXPECT_EQ(cases::rowsPlayedBy("Table/KeyRows"), PIMBOLO_KEYS_ROWS) << "the rows of keys.tsv";
    EXPECT_EQ(cases::rowsPlayedBy("Table/PointerRows"), PIMBOLO_POINTER_ROWS) << "the rows of pointer.tsv";
}

}  // namespace
