// Which access codes each level may edit.
#include "params/access_rule.h"

#include <gtest/gtest.h>

namespace {

struct AccessCase {
    const char* code; // as the attribute holds it
    int level;
    bool readOnly;
};

class AccessRuleTest : public ::testing::TestWithParam<AccessCase> {};

TEST_P(AccessRuleTest, ReadOnly) {
    const AccessCase& c = GetParam();
    EXPECT_EQ(AccessRule::isReadOnly(QString::fromUtf8(c.code), static_cast<AccessLevel>(c.level)),
              c.readOnly)
        << "code " << c.code << " level " << c.level;
}

INSTANTIATE_TEST_SUITE_P(Codes, AccessRuleTest,
                         ::testing::Values(AccessCase{"", 0, false}, AccessCase{"0", 0, false},
                                           AccessCase{"1", 0, false}, AccessCase{"2", 0, true},
                                           AccessCase{"111", 1, false}, AccessCase{"112", 1, true},
                                           AccessCase{"2", 1, false}, AccessCase{"9999", 2, false},
                                           AccessCase{"10000", 2, true},
                                           AccessCase{"10000", 3, true},
                                           AccessCase{"20000", 3, true},
                                           AccessCase{"9999", 3, false},
                                           AccessCase{" 5 ", 1, false}, AccessCase{"abc", 3, true},
                                           AccessCase{"-1", 0, false}));

} // namespace
