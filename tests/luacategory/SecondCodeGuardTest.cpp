// The second-code retry of the scripted membership test asks again only
// when the first answer is no: a Beijing or NEEQ instrument whose own code
// is a member stays one, whatever its second code.
#include "Fixture.h"
#include "host/vkbase/TraderCenter.h"

namespace pqtest {
namespace {

class SecondCodeGuard : public LuaCategoryTest {};

TEST_F(SecondCodeGuard, AYesIsNotAskedAgainWithTheSecondCode) {
    initWith(categoryScript());
    for (const char* market : {"BJ", "NEEQ"}) {
        pqservice::CInstrumentDetailPtr p(new pqservice::CInstrumentDetail());
        p->ExchangeID = market;
        p->InstrumentID = "830001";
        p->SecondCode = "S830001";
        pqservice::TraderCenter::instance()->getDataCenter()->addInstrument(p);
    }
    runLua("members['BJ|830001|10001'] = true members['NEEQ|830001|10001'] = true");
    resetCalls();
    EXPECT_TRUE(service().isStockInLuaCategory("BJ", "830001", "name", 10001));
    EXPECT_TRUE(service().isStockInLuaCategory("NEEQ", "830001", "name", 10001));
    EXPECT_EQ(calls("isStockInLuaCategory"), 2);
}

}  // namespace
}  // namespace pqtest
