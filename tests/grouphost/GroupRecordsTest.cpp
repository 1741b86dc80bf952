// The records of grouping and logic-grouping categories, of host-described
// groups and of logic-category items: their BSON keys and reading rules.
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/records/GroupRecords.h"
#include "host/utils/Bson.h"

namespace {

using namespace pqservice;

TEST(GroupRecords, GroupingDefinitionKeepsNumberMembersInOrder) {
    CSysCategoryGroup group;
    // The text and the null are skipped, 10001.9 loses its fraction, and the repeated 10001 is
    // kept.
    ASSERT_TRUE(group.bsonValueFromObj(
        bson::fromjson(R"({"CategoryID": 40001, "Name": "g", "SubCategoryIDs": [1002, "x", 10001.9, 4294977297, null]})"),
        true, nullptr));
    EXPECT_EQ(group.m_nCategoryId, 40001);
    EXPECT_EQ(group.m_strName, "g");
    EXPECT_EQ(group.m_vecSubCategoryIds, (std::vector<int>{1002, 10001, 10001}));  // 2^32 + 10001 cut to 32 bits
    EXPECT_EQ(group.getKey(), "40001");
    // A list that is not an array is empty; a missing one takes the base's.
    CSysCategoryGroup other;
    other.bsonValueFromObj(bson::fromjson(R"({"SubCategoryIDs": 5})"), true, nullptr);
    EXPECT_TRUE(other.m_vecSubCategoryIds.empty());
    // With false and a base record, a key missing from the object is filled from that base; here
    // "SubCategoryIDs" is missing and comes from group.
    other.bsonValueFromObj(bson::fromjson(R"({"Name": "h"})"), false, &group);
    EXPECT_EQ(other.m_vecSubCategoryIds, group.m_vecSubCategoryIds);
    // Written back under the same keys.
    CSysCategoryGroup copy;
    copy.bsonValueFromObj(group.toBsonWithBson(), true, nullptr);
    EXPECT_TRUE(copy.isEqual(group));
}

TEST(GroupRecords, LogicDefinitionReadsTermsAndRefusesTermsThatAreNotObjects) {
    CSysCategoryLogicGroup logic;
    ASSERT_TRUE(logic.bsonValueFromObj(
        bson::fromjson(R"({"CategoryID": 70001, "m_logicCategory": [
            {"m_nCatalogID": [10001, "s", 10002], "m_logicalOperation": [0, 2]}, {}]})"),
        true, nullptr));
    // The empty object still counts as a term, with empty lists.
    ASSERT_EQ(logic.m_vecLogicCategory.size(), 2u);
    // "s" is dropped from the ids and leaves no gap, so two ids stand beside the two codes.
    EXPECT_EQ(logic.m_vecLogicCategory[0].m_vecCatalogIds, (std::vector<int>{10001, 10002}));
    EXPECT_EQ(logic.m_vecLogicCategory[0].m_vecLogicalOperations, (std::vector<int>{0, 2}));
    EXPECT_TRUE(logic.m_vecLogicCategory[1].m_vecCatalogIds.empty());

    // The name and the first term are readable and the fault comes only at the 3. The checks below
    // show that the failed read has not replaced the earlier number or terms.
    EXPECT_THROW(logic.bsonValueFromObj(bson::fromjson(R"({"Name": "x", "m_logicCategory": [{}, 3]})"), true, nullptr),
                 std::invalid_argument);
    EXPECT_EQ(logic.m_nCategoryId, 70001);  // left as it was
    EXPECT_EQ(logic.m_vecLogicCategory.size(), 2u);

    CSysCategoryLogicGroup none;
    // A value that is not an array gives no terms and does not throw, unlike a wrong element
    // inside an array.
    none.bsonValueFromObj(bson::fromjson(R"({"m_logicCategory": "text"})"), true, nullptr);
    EXPECT_TRUE(none.m_vecLogicCategory.empty());

    CSysCategoryLogicGroup copy;
    copy.bsonValueFromObj(logic.toBsonWithBson(), true, nullptr);
    EXPECT_TRUE(copy.isEqual(logic));
}

TEST(GroupRecords, SubGroupListsKeepTheirLengths) {
    CGroupCategorySubInfo sub;
    sub.bsonValueFromObj(bson::fromjson(R"({"CategoryIDs": [10005, "1001", 1001], "Flags": [1, true]})"), true, nullptr);
    // The text "1001" becomes 0 here, where "SubCategoryIDs" would skip it. Each later id thus
    // keeps its position, and true among the flags likewise becomes 0. The key joins the ids with
    // "|", that 0 included.
    EXPECT_EQ(sub.m_vecCategoryIds, (std::vector<int>{10005, 0, 1001}));
    EXPECT_EQ(sub.m_vecFlags, (std::vector<int>{1, 0}));
    EXPECT_EQ(sub.getKey(), "10005|0|1001");
}

TEST(GroupRecords, LogicItemCarriesTheItemKeysAndItsOwn) {
    CLogicCategoryItemInfo item;
    // "Attr" is a number with a member of its own, apart from the three texts "Attr1" to "Attr3".
    item.bsonValueFromObj(bson::fromjson(R"({"CategoryID": 10001, "Market": "SH", "Code": "600000", "Name": "n",
        "Attr1": "a", "Attr2": "b", "Attr3": "c", "Attr": 7})"), true, nullptr);
    EXPECT_EQ(item.m_nCategoryId, 10001);
    EXPECT_EQ(item.m_strMarket, "SH");
    EXPECT_EQ(item.m_strCode, "600000");
    EXPECT_EQ(item.m_strName, "n");
    EXPECT_EQ(item.m_strAttr1 + item.m_strAttr2 + item.m_strAttr3, "abc");
    EXPECT_EQ(item.m_nAttr, 7);
    EXPECT_EQ(item.getStructDes(), "CLogicCategoryItemInfo");
    // Read over the item before it, as the elements of an array are.
    CLogicCategoryItemInfo next;
    // Only the code is given, so market and "Attr" come from the item passed as base. An array can
    // therefore leave out what repeats from one element to the next.
    next.bsonValueFromObj(bson::fromjson(R"({"Code": "600001"})"), false, &item);
    EXPECT_EQ(next.m_strMarket, "SH");
    EXPECT_EQ(next.m_strCode, "600001");
    EXPECT_EQ(next.m_nAttr, 7);
}

}  // namespace
