// Guards of two conditions joined by "and" on the custom code-list test: the
// second code counts only for a Beijing or NEEQ instrument that has one.
#include "GroupingFixture.h"

namespace {

class CustomListGuards : public pqtest::GroupingTest {};

TEST_F(CustomListGuards, SecondCodeOnlyOfBeijingAndNeeqInstrumentsThatHaveOne) {
    addInstrument("BJ", "920001")->SecondCode = "830001";
    addInstrument("NEEQ", "430001")->SecondCode = "430901";
    addInstrument("SZ", "000001")->SecondCode = "000901";
    addInstrument("BJ", "920002");
    addInstrument("NEEQ", "430002");
    // Lists that hold an entry with an empty code, which only an empty
    // second code would match.
    const std::vector<std::string> list = {"BJ:830001", "NEEQ:430901", "SZ:000901", "BJ:", "NEEQ:"};
    struct Case {
        const char* market;
        const char* code;
        bool member;
    } cases[] = {
        {"BJ", "920001", true},    {"NEEQ", "430001", true},   // the second code, on either market
        {"SZ", "000001", false},                               // another market: its second code does not count
        {"BJ", "920002", false},   {"NEEQ", "430002", false},  // no second code
    };
    for (const Case& c : cases)
        EXPECT_EQ(cat().isStockInCustomCategory(c.market, c.code, list), c.member) << c.market << ":" << c.code;
}

}  // namespace
