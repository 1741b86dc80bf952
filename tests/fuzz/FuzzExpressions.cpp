// Arbitrary text as a logic expression and as a logic definition: preHandle
// either refuses a text (std::invalid_argument) or gives tokens that handle
// evaluates without changing them; handle answers false for any token list
// outside the notation; every expression text that bson2LogicExpression
// writes is one that preHandle takes. Nothing may crash or draw a sanitizer
// report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/records/GroupRecords.h"
#include "host/utils/Bson.h"
#include "host/utils/ExpressionHandler.h"

using utils::ExpressionHandler;

namespace {

// An operand is true when its last digit is odd.
bool operandValue(const std::string& operand) {
    return !operand.empty() && ((operand.back() - '0') & 1) != 0;
}

void evaluate(ExpressionHandler::Tokens& tokens) {
    const ExpressionHandler::Tokens before = tokens;
    ExpressionHandler::handle(tokens, ExpressionHandler::OperandFunction(&operandValue));
    if (tokens != before) std::abort();  // handle never changes the list
}

void asExpression(const std::string& text) {
    ExpressionHandler::Tokens tokens;
    try {
        tokens = ExpressionHandler::preHandle(text);
    } catch (const std::invalid_argument&) {
        tokens.clear();
    }
    evaluate(tokens);

    // The text cut at blanks as a token list that preHandle never made.
    ExpressionHandler::Tokens raw;
    std::string piece;
    for (char c : text) {
        if (c == ' ') {
            raw.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    raw.push_back(piece);
    evaluate(raw);
}

void asDefinition(const std::string& text) {
    bson::BSONObj obj;
    try {
        obj = utils::readJson(text);
    } catch (const std::exception&) {
        return;
    }
    bson::BSONElement e = obj.getField("m_logicCategory");
    if (e.type() == bson::Array) {
        std::vector<bson::BSONElement> terms = e.Array();
        std::vector<int> ids;
        std::string written;
        bool ok = true;
        try {
            written = ExpressionHandler::bson2LogicExpression(terms, ids, [](int id) { return (id & 1) != 0; });
        } catch (const std::invalid_argument&) {
            ok = false;
        }
        if (ok) {
            ExpressionHandler::Tokens tokens;
            try {
                tokens = ExpressionHandler::preHandle(written);
            } catch (const std::invalid_argument&) {
                std::abort();  // a written text must read back
            }
            evaluate(tokens);
        }
    }
    pqservice::CSysCategoryLogicGroup group;
    try {
        group.bsonValueFromObj(obj, true, nullptr);
    } catch (const std::invalid_argument&) {
        // a term that is not an object
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    asExpression(text);
    asDefinition(text);
    return 0;
}
