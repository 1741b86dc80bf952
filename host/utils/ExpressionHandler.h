#pragma once
// Logic expressions over category ids: the definitions of logic-grouping
// categories turned into expression text, the text into a token list, and
// the token list evaluated with a caller's answer for each operand.
//
// Notation of the expression text:
//   expr    := or
//   or      := and ( "|" and )*
//   and     := unary ( "&" unary )*
//   unary   := "!"* primary
//   primary := "(" expr ")" | operand
//   operand := an optional sign and decimal digits ("70001", "-5")
// "!" binds tightest, then "&", then "|"; "and", "or" and "not" (any letter
// case) are the same as "&", "|" and "!". Blanks separate nothing but are
// allowed anywhere between tokens. Parentheses nest at most kMaxNesting deep.
//
// A logic definition is a list of terms (BSON objects), each with two arrays
// that pair up by position: "m_nCatalogID" (category ids) and
// "m_logicalOperation" (operation codes). A term is written as one
// parenthesised group; the code of position i joins operand i to what comes
// before it inside the group, and the code of position 0 joins the group to
// the groups before it (for the first group only its "not" counts):
//   LOGIC_AND 0: "&"   LOGIC_OR 1: "|"   LOGIC_AND_NOT 2: "& !"   LOGIC_OR_NOT 3: "| !"
// Terms {"m_nCatalogID": [10001, 10002], "m_logicalOperation": [0, 2]} and
// {"m_nCatalogID": [20002], "m_logicalOperation": [1]} give
//   "(10001 & !10002) | (20002)".
// Positions beyond the shorter array are not written, and a position whose
// id is not an integer (32- or 64-bit) is skipped with its code; a term left
// without operands writes nothing.
//
// Nothing here holds state or locks; all functions may run on any thread.
#include <boost/function.hpp>
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Bson.h"

namespace utils {

class ExpressionHandler {
public:
    typedef std::list<std::string> Tokens;
    typedef boost::function<bool(const std::string&)> OperandFunction;
    typedef boost::function<bool(int)> IdPredicate;

    enum ELogicalOperation { LOGIC_AND = 0, LOGIC_OR = 1, LOGIC_AND_NOT = 2, LOGIC_OR_NOT = 3 };
    static const int kMaxNesting = 64;

    // The expression text of the terms (above). Appends to `ids` every
    // operand id for which `predicate` holds, once each, in the order of
    // first appearance (an empty predicate accepts none). Throws
    // std::invalid_argument for a term that is not an object or an operation
    // code that is not one of the four (or not an integer).
    static std::string bson2LogicExpression(std::vector<bson::BSONElement>& terms, std::vector<int>& ids,
                                            const IdPredicate& predicate);

    // The token list of an expression text: "(", ")", "&", "|", "!" and the
    // operand texts as written, in order. An empty (or blank) text gives an
    // empty list. Throws std::invalid_argument, naming the position, for a
    // text that does not follow the notation or nests too deeply.
    static Tokens preHandle(const std::string& text);

    // The value of a token list made by preHandle, asking `operand` for the
    // operands it needs, left to right: the right side of "&" is not asked
    // once the left side is false, nor that of "|" once it is true. An empty
    // list, or a list that does not follow the notation, is false (operands
    // before the fault may have been asked). The list is not changed. An
    // exception of `operand` passes to the caller; an empty `operand` throws
    // boost::bad_function_call at the first operand asked.
    static bool handle(Tokens& tokens, const OperandFunction& operand);

    // A token list parsed once (parse), to be evaluated many times: the
    // same value as handle gives for the list, with the same operands asked
    // in the same order. The operands are numbered in the order they are
    // written (operand(i) is the text of number i); evaluate asks `at` with
    // those numbers. A list that does not follow the notation is kept as it
    // is and evaluated as handle evaluates it (operands before the fault
    // asked). Immutable: one parsed form may be evaluated on any number of
    // threads at once.
    class Parsed {
    public:
        typedef boost::function<bool(std::size_t)> OperandAt;
        // A node of the tree: an operand, a "!" over one node, or "&" or
        // "|" over two or more, evaluated left to right.
        struct Node {
            enum Kind { Operand, Not, And, Or } kind;
            std::size_t operand;  // Operand: its number; Not: the child node
            std::size_t first;    // And, Or: the first child in m_children
            std::size_t count;    // And, Or: the number of children
        };
        const Tokens& tokens() const { return m_tokens; }
        std::size_t operandCount() const { return m_operands.size(); }
        const std::string& operand(std::size_t i) const { return m_operands[i]; }
        // The value, asking `at` for the operands it needs (see handle); an
        // exception of `at` passes to the caller.
        bool evaluate(const OperandAt& at) const;

    private:
        friend class ExpressionHandler;
        bool value(std::size_t node, const OperandAt& at) const;

        Tokens m_tokens;
        std::vector<std::string> m_operands;
        std::vector<Node> m_nodes;
        std::size_t m_nRoot = 0;
        std::vector<std::size_t> m_children;  // node numbers of the And and Or nodes
        std::vector<std::size_t> m_tokenOperand;  // a malformed list: operand number of each token
        bool m_bWellFormed = false;
    };
    typedef std::shared_ptr<const Parsed> ParsedPtr;

    // The parsed form of a token list (made by preHandle or not). Never
    // throws but for memory.
    static ParsedPtr parse(const Tokens& tokens);
};

}  // namespace utils
