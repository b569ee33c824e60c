// cases_played.h: how many rows of a shared table became cases of a GoogleTest suite, told by the
// cases' names (each begins "line" and the row's line number), for the check that a test reads
// every row of the tables: a reader or a test that left rows out would have fewer.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace cases {

// The distinct rows among the cases of the suite named so (its instantiation's name included, as
// "Table/PointerRows"), whether or not a filter runs them; 0 if there is no such suite.
inline int rowsPlayedBy(const std::string& suite) {
    std::set<std::string> rows;
    const testing::UnitTest& all = *testing::UnitTest::GetInstance();
    for (int i = 0; i < all.total_test_suite_count(); ++i) {
        const testing::TestSuite& played = *all.GetTestSuite(i);
        if (played.name() != suite) continue;
        for (int j = 0; j < played.total_test_count(); ++j) {
            const std::string name = played.GetTestInfo(j)->name();
            rows.insert(name.substr(0, name.find('_')));
        }
    }
    return static_cast<int>(rows.size());
}

}  // namespace cases
