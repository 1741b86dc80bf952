// The logic expressions of logic-grouping categories: definition terms to
// text, text to tokens, tokens to a value with short-circuit operands.
#include <gtest/gtest.h>

#include <boost/function.hpp>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/utils/Bson.h"
#include "host/utils/ExpressionHandler.h"

namespace {

using utils::ExpressionHandler;
typedef ExpressionHandler::Tokens Tokens;

// The terms of a definition text {"m_logicCategory": [...]}.
struct Terms {
    // Malformed JSON throws out of the constructor. A value of "m_logicCategory" that is not an
    // array, or no such key at all, leaves elements empty.
    explicit Terms(const std::string& json) : obj(bson::fromjson(json)) {
        bson::BSONElement e = obj.getField("m_logicCategory");
        if (e.type() == bson::Array) elements = e.Array();
    }
    // The elements point into this object's buffer and hold no data of their own, so the object
    // has to live as long as they do. A local in the constructor would leave them dangling.
    bson::BSONObj obj;
    std::vector<bson::BSONElement> elements;
};

// Puts one blank between tokens, so that a whole list compares as one string and a wrong split
// shows: "(1" as a single token gives "(1", as two tokens "( 1".
std::string joined(const Tokens& tokens) {
    std::string out;
    for (const std::string& t : tokens) out += (out.empty() ? "" : " ") + t;
    return out;
}

// Evaluates text with the operands that are true, noting the operands asked.
bool evaluate(const std::string& text, const std::set<std::string>& trueOperands, std::vector<std::string>* asked = nullptr) {
    // A text outside the notation throws std::invalid_argument here, before any operand is asked.
    Tokens tokens = ExpressionHandler::preHandle(text);
    // An operand not in the set is false. It is noted before it is answered, so asked holds the
    // exact order of the calls, repeats included.
    ExpressionHandler::OperandFunction f = [&](const std::string& operand) {
        if (asked) asked->push_back(operand);
        return trueOperands.count(operand) > 0;
    };
    return ExpressionHandler::handle(tokens, f);
}

TEST(ExpressionHandler, TermsBecomeParenthesisedGroupsJoinedByTheirFirstCode) {
    struct Case {
        const char* json;
        const char* text;
    };
    // In the expected texts code 0 writes "&", 1 writes "|" and 2 writes "&" with "!" before the
    // operand. Codes [0, 2] and then [1] thus give "(10001 & !10002) | (20002)": the 1 opens the
    // second term and so joins the two groups. In the long case 1004 has no code and is dropped,
    // the term of "1005" and 1.5 vanishes with its brackets, and 4294968302, which is 2^32 + 1006,
    // is cut to 1006.
    const Case cases[] = {
        {R"({"m_logicCategory": []})", ""},
        {R"({"m_logicCategory": [{"m_nCatalogID": [10001, 10002], "m_logicalOperation": [0, 2]},
                                 {"m_nCatalogID": [20002], "m_logicalOperation": [1]}]})",
         "(10001 & !10002) | (20002)"},
        // The first code of the first term counts only for its "not".
        {R"({"m_logicCategory": [{"m_nCatalogID": [1002, 1003, 1012], "m_logicalOperation": [3, 1, 0]}]})",
         "(!1002 | 1003 & 1012)"},
        {R"({"m_logicCategory": [{"m_nCatalogID": [1002], "m_logicalOperation": [1]},
                                 {"m_nCatalogID": [1003], "m_logicalOperation": [2]}]})",
         "(1002) & (!1003)"},
        // Positions beyond the shorter array, ids that are not integers, and
        // terms left without operands write nothing.
        {R"({"m_logicCategory": [{"m_nCatalogID": [1002, 1003, 1004], "m_logicalOperation": [0, 1]},
                                 {"m_nCatalogID": ["1005", 1.5], "m_logicalOperation": [0, 0]},
                                 {"m_nCatalogID": [4294968302], "m_logicalOperation": [0]},
                                 {"other": 1}]})",
         "(1002 | 1003) & (1006)"},
        {R"({"m_logicCategory": [{"m_nCatalogID": [-5], "m_logicalOperation": [0]}]})", "(-5)"},
    };
    for (const Case& c : cases) {
        Terms terms(c.json);
        std::vector<int> ids;
        EXPECT_EQ(ExpressionHandler::bson2LogicExpression(terms.elements, ids, ExpressionHandler::IdPredicate()), c.text)
            << c.json;
        // With an empty predicate no id is collected, however many operands were written.
        EXPECT_TRUE(ids.empty());
        // Every text it writes is one that preHandle takes.
        EXPECT_NO_THROW(ExpressionHandler::preHandle(c.text)) << c.text;
    }
}

TEST(ExpressionHandler, OperandIdsOfThePredicateAreAppendedOnceInOrderOfAppearance) {
    Terms terms(R"({"m_logicCategory": [{"m_nCatalogID": [70002, 1002, 50001], "m_logicalOperation": [0, 0, 1]},
                                        {"m_nCatalogID": [50001, 131000, 70002], "m_logicalOperation": [1, 0, 3]}]})");
    // The 7 is there beforehand to show that ids are appended and the vector is not cleared. 1002
    // fails the predicate, and the second 50001 and 70002 are already in the list, so only 70002,
    // 50001 and 131000 are added.
    std::vector<int> ids{7};
    ExpressionHandler::bson2LogicExpression(terms.elements, ids, [](int id) { return id > 50000; });
    EXPECT_EQ(ids, (std::vector<int>{7, 70002, 50001, 131000}));
}

TEST(ExpressionHandler, DefinitionsThatCannotBeWrittenThrow) {
    // Covers a term that is not an object, then codes outside 0 to 3, of another type or with a
    // fraction. The last code is 2^32 + 1: cut to 32 bits it would pass for a valid 1, so codes
    // must be checked for range, whereas ids are cut.
    const char* cases[] = {
        R"({"m_logicCategory": [5]})",
        R"({"m_logicCategory": [{"m_nCatalogID": [1], "m_logicalOperation": [4]}]})",
        R"({"m_logicCategory": [{"m_nCatalogID": [1], "m_logicalOperation": [-1]}]})",
        R"({"m_logicCategory": [{"m_nCatalogID": [1], "m_logicalOperation": ["and"]}]})",
        R"({"m_logicCategory": [{"m_nCatalogID": [1], "m_logicalOperation": [0.5]}]})",
        // Codes too large for an int are no codes (never a bare conversion).
        R"({"m_logicCategory": [{"m_nCatalogID": [1], "m_logicalOperation": [1.6e64]}]})",
        R"({"m_logicCategory": [{"m_nCatalogID": [1], "m_logicalOperation": [-1.6e64]}]})",
        R"({"m_logicCategory": [{"m_nCatalogID": [1], "m_logicalOperation": [4294967297]}]})",
    };
    for (const char* json : cases) {
        Terms terms(json);
        std::vector<int> ids;
        EXPECT_THROW(ExpressionHandler::bson2LogicExpression(terms.elements, ids, ExpressionHandler::IdPredicate()),
                     std::invalid_argument)
            << json;
    }
}

TEST(ExpressionHandler, PreHandleTokenisesTheNotation) {
    struct Case {
        const char* text;
        const char* tokens;
    };
    // Blank text gives an empty list and does not throw. The words and, or and not count in any
    // letter case and come out as symbols. A sign directly before the digits stays part of the
    // operand, so "!!-5&+7" has five tokens before its end at "+7": two "!", "-5", "&" and then
    // that operand.
    const Case cases[] = {
        {"", ""},
        {"  \t\n", ""},
        {"(10001 & !10002) | (20002)", "( 10001 & ! 10002 ) | ( 20002 )"},
        {"1 AND not 2 Or 3", "1 & ! 2 | 3"},
        {"!!-5&+7", "! ! -5 & +7"},
        {"((((1))))", "( ( ( ( 1 ) ) ) )"},
    };
    for (const Case& c : cases) EXPECT_EQ(joined(ExpressionHandler::preHandle(c.text)), c.tokens) << c.text;
}

TEST(ExpressionHandler, PreHandleRefusesTextOutsideTheNotation) {
    // One bracket pair over the limit. Together with the text below, which nests exactly
    // kMaxNesting deep and must pass, it pins the limit from both sides.
    const std::string deep = std::string(ExpressionHandler::kMaxNesting + 1, '(') + "1" +
                             std::string(ExpressionHandler::kMaxNesting + 1, ')');
    const std::string deepest = std::string(ExpressionHandler::kMaxNesting, '(') + "1" +
                                std::string(ExpressionHandler::kMaxNesting, ')');
    EXPECT_NO_THROW(ExpressionHandler::preHandle(deepest));
    // "- 1" fails because the blank parts the sign from its digits, and "1 && 2" because the
    // second "&" stands where an operand is due.
    const std::string cases[] = {"(", ")", "1 &", "& 1", "1 2", "1 | | 2", "()", "(1", "1)", "!", "12a", "1 xor 2",
                                 "- 1", "1 # 2", "1 && 2", deep};
    for (const std::string& text : cases) EXPECT_THROW(ExpressionHandler::preHandle(text), std::invalid_argument) << text;
    try {
        ExpressionHandler::preHandle("1 & (2 |)");
        FAIL();
    } catch (const std::invalid_argument& e) {
        // Offsets count from zero: in "1 & (2 |)" the ")" at 8 is the first character that cannot
        // follow, since "|" at 7 still needs an operand.
        EXPECT_STREQ(e.what(), "malformed or too deeply nested expression at offset 8");
    }
}

TEST(ExpressionHandler, HandleGivesNotAndOrTheirPrecedence) {
    struct Case {
        const char* text;
        std::set<std::string> trueOperands;
        bool value;
    };
    // The last case with 1, 2 and 3 true: "1 & !2" is false because 2 is true, "3 & 4" is false
    // because 4 is not, so the "|" of both is false.
    const Case cases[] = {
        {"1", {"1"}, true},
        {"1", {}, false},
        {"!1", {}, true},
        {"!!1", {"1"}, true},
        {"1 | 2 & 3", {"1"}, true},       // & before |
        {"(1 | 2) & 3", {"1"}, false},
        {"!1 & 2", {"2"}, true},          // ! before &
        {"!(1 & 2)", {"1", "2"}, false},
        {"1 & !2 | 3 & 4", {"3", "4"}, true},
        {"1 & !2 | 3 & 4", {"1", "2", "3"}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(evaluate(c.text, c.trueOperands), c.value) << c.text;
}

TEST(ExpressionHandler, HandleAsksOnlyTheOperandsItNeeds) {
    std::vector<std::string> asked;
    // Operand 1 is false and settles the whole "&" chain, so neither the bracket nor the 4 after
    // it is asked.
    EXPECT_FALSE(evaluate("1 & (2 | 3) & 4", {}, &asked));
    EXPECT_EQ(asked, (std::vector<std::string>{"1"}));
    asked.clear();
    // 1 is false, so 2 is asked; 2 is true and the bracket is skipped.
    EXPECT_TRUE(evaluate("1 | 2 | (3 & 4)", {"2"}, &asked));
    EXPECT_EQ(asked, (std::vector<std::string>{"1", "2"}));
    asked.clear();
    // 1 is false, "!1" is therefore true, and 2 is not needed.
    EXPECT_TRUE(evaluate("!1 | 2", {}, &asked));
    EXPECT_EQ(asked, (std::vector<std::string>{"1"}));
    asked.clear();
    // Operand texts reach the function as written.
    EXPECT_TRUE(evaluate("+70001 & -3", {"+70001", "-3"}, &asked));
    EXPECT_EQ(asked, (std::vector<std::string>{"+70001", "-3"}));
}

TEST(ExpressionHandler, HandleAnswersFalseForListsOutsideTheNotationAndKeepsTheList) {
    // Every operand is true, so a false answer for the lists below comes from their form and not
    // from an operand.
    ExpressionHandler::OperandFunction yes = [](const std::string&) { return true; };
    const std::vector<std::vector<std::string>> lists = {
        {}, {"("}, {"1", "2"}, {"1", "&"}, {"(", "1"}, {"1", ")"}, {"|", "1"}, {")"},
        std::vector<std::string>(ExpressionHandler::kMaxNesting + 1, "("),
    };
    for (const auto& list : lists) {
        Tokens tokens(list.begin(), list.end());
        EXPECT_FALSE(ExpressionHandler::handle(tokens, yes)) << list.size();
        EXPECT_EQ(Tokens(list.begin(), list.end()), tokens);
    }
    // This list is well formed and false by value: 1 is true and "!2" is false. The list must stay
    // unchanged in this case too.
    Tokens tokens = ExpressionHandler::preHandle("1 & !2");
    const Tokens before = tokens;
    EXPECT_FALSE(ExpressionHandler::handle(tokens, yes));
    EXPECT_EQ(before, tokens);
}

TEST(ExpressionHandler, OperandFailuresPassToTheCaller) {
    Tokens tokens = ExpressionHandler::preHandle("1 | 2");
    ExpressionHandler::OperandFunction boom = [](const std::string&) -> bool { throw std::runtime_error("boom"); };
    EXPECT_THROW(ExpressionHandler::handle(tokens, boom), std::runtime_error);
    // Calling an empty boost::function throws bad_function_call, and handle lets that through as
    // it does the operand's own exception.
    EXPECT_THROW(ExpressionHandler::handle(tokens, ExpressionHandler::OperandFunction()), boost::bad_function_call);
}

// A random expression over operands 1 to 6: nested groups, chains of "!",
// "&" and "|" (in words too), blanks.
std::string randomExpression(std::mt19937& random, int depth) {
    std::string text;
    // Gives -1 to 2, so half of the draws add no "!". The cast comes before the subtraction
    // because random() is unsigned and 0 - 1 would wrap round.
    const int nots = static_cast<int>(random() % 4) - 1;
    for (int i = 0; i < nots; ++i) text += random() % 2 ? "!" : "not ";
    // Each group passes on depth - 1, and at depth 0 only a plain operand is written, which ends
    // the recursion.
    if (depth > 0 && random() % 3 == 0) {
        text += "(";
        const int parts = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < parts; ++i) {
            if (i > 0) text += random() % 2 ? (random() % 2 ? " & " : " and ") : (random() % 2 ? " | " : " or ");
            text += randomExpression(random, depth - 1);
        }
        text += ")";
    } else {
        text += std::to_string(1 + random() % 6);
    }
    return text;
}

// The parsed form against handle: the same value and the same operands asked
// in the same order, for random expressions under every truth assignment of
// their operands, and for token lists outside the notation (operands before
// the fault asked).
TEST(ExpressionHandler, ParsedFormAnswersAndAsksAsHandleDoes) {
    // The fixed seed repeats the same draws on each run, so a failure can be reproduced.
    std::mt19937 random(19);
    std::vector<Tokens> lists;
    for (int i = 0; i < 400; ++i) {
        std::string text = randomExpression(random, 4);
        for (int more = static_cast<int>(random() % 3); more > 0; --more)
            text += (random() % 2 ? " & " : " | ") + randomExpression(random, 3);
        lists.push_back(ExpressionHandler::preHandle(text));
    }
    const char* const pieces[] = {"(", ")", "&", "|", "!", "1", "2", "3"};
    for (int i = 0; i < 400; ++i) {
        Tokens tokens;
        // Zero to seven pieces in random order. Some lists may happen to be well formed; the
        // comparison holds for both kinds.
        for (int n = static_cast<int>(random() % 8); n > 0; --n) tokens.push_back(pieces[random() % 8]);
        lists.push_back(tokens);
    }
    for (Tokens& tokens : lists) {
        ExpressionHandler::ParsedPtr parsed = ExpressionHandler::parse(tokens);
        EXPECT_EQ(parsed->tokens(), tokens);
        // Six operands give 2^6 = 64 assignments, with bit n - 1 holding the value of operand n.
        // Truth 5, binary 101, makes 1 and 3 true.
        for (unsigned truth = 0; truth < 64; ++truth) {
            std::vector<std::string> byHandle, byParsed;
            ExpressionHandler::OperandFunction f = [&](const std::string& operand) {
                byHandle.push_back(operand);
                return ((truth >> (std::stoi(operand) - 1)) & 1u) != 0;
            };
            // The parsed form passes an operand's index and not its text, so the text is looked up
            // to note and answer it as f does.
            ExpressionHandler::Parsed::OperandAt at = [&](std::size_t i) {
                byParsed.push_back(parsed->operand(i));
                return ((truth >> (std::stoi(parsed->operand(i)) - 1)) & 1u) != 0;
            };
            const bool expected = ExpressionHandler::handle(tokens, f);
            ASSERT_EQ(parsed->evaluate(at), expected) << joined(tokens) << " truth " << truth;
            // Equal values are not enough: a parsed form that skipped or reordered operands could
            // still give the right answer.
            ASSERT_EQ(byParsed, byHandle) << joined(tokens) << " truth " << truth;
        }
    }
    // An operand failure passes to the caller.
    ExpressionHandler::ParsedPtr parsed = ExpressionHandler::parse(ExpressionHandler::preHandle("1 | 2"));
    EXPECT_THROW(parsed->evaluate([](std::size_t) -> bool { throw std::runtime_error("boom"); }), std::runtime_error);
    // An empty list still parses to a usable object, which answers false although its operand
    // function would say true.
    EXPECT_FALSE(ExpressionHandler::parse(Tokens())->evaluate([](std::size_t) { return true; }));
}

}  // namespace
