/*
 * Turns logic definitions into expression text, the text into tokens, and the tokens into a truth
 * value. The grammar stands here twice: Parser evaluates while it descends, Builder records a node
 * tree. preHandle runs Parser without evaluation to check the shape, and handle runs it with
 * evaluation on each call. parse runs Builder once, after which evaluate walks the nodes, or falls
 * back to Parser for a list Builder refused. Both signal a fault by throwing Malformed, which the
 * public functions catch. A change to the grammar must go into both classes, or handle and
 * evaluate will differ for the same list.
 */
#include "ExpressionHandler.h"

#include "BsonNumbers.h"

#include <cctype>
#include <cstdint>
#include <set>
#include <stdexcept>

namespace utils {

namespace {

// The only operator spellings the parsers compare with; preHandle maps the words "and", "or" and
// "not" onto them.
const char* const kOpen = "(";
const char* const kClose = ")";
const char* const kAnd = "&";
const char* const kOr = "|";
const char* const kNot = "!";

// Whatever is not one of the five texts counts as an operand, so a list not made by preHandle may
// carry operands that are not numbers.
bool isOperatorToken(const std::string& t) { return t == kOpen || t == kClose || t == kAnd || t == kOr || t == kNot; }

// Doubles do not count, even whole ones: an id stored as 10001.0 is skipped by
// bson2LogicExpression.
bool isIntegerElement(const bson::BSONElement& e) { return e.type() == bson::NumberInt || e.type() == bson::NumberLong; }

// Plain ranges rather than the <cctype> tests: they do not follow the locale, and they take a
// negative char (a byte above 127) without undefined behaviour.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string lower(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A token list that does not follow the notation (internal to handle).
struct Malformed {};

// Recursive descent over a token sequence. With evaluate false it only
// checks the shape; `ask(text, position)` is asked only where evaluate holds,
// with the operand's text and its position in the sequence.
template <typename It, typename Ask>
class Parser {
public:
    // `ask` may be null as long as whole is called with false, since primary dereferences it only
    // where evaluate holds.
    Parser(It begin, It end, const Ask* ask) : m_it(begin), m_end(end), m_pAsk(ask) {}

    // The value of the whole sequence (everything must be consumed).
    bool whole(bool evaluate) {
        if (m_it == m_end) fail();
        bool value = orExpr(evaluate, 0);
        // Catches leftovers such as the second operand of "1 2". When evaluating, the operands
        // before that point have been asked by now.
        if (m_it != m_end) fail();
        return value;
    }
    // Index of the token the parser stopped at.
    std::size_t position() const { return m_nPosition; }

private:
    [[noreturn]] void fail() { throw Malformed(); }
    bool at(const char* t) const { return m_it != m_end && *m_it == t; }
    void advance() {
        // Iterator and index move together: preHandle looks up text offsets by this index, and
        // AskNumber looks up operand numbers.
        ++m_it;
        ++m_nPosition;
    }

    bool orExpr(bool evaluate, int depth) {
        bool value = andExpr(evaluate, depth);
        while (at(kOr)) {
            advance();
            // The right side is parsed even when the value is settled, so a fault in it is still
            // found; only the asking is switched off. In "1 | 2 & 3" with 1 true, 2 and 3 are read
            // but not asked.
            bool right = andExpr(evaluate && !value, depth);
            value = value || right;
        }
        return value;
    }
    bool andExpr(bool evaluate, int depth) {
        bool value = unary(evaluate, depth);
        while (at(kAnd)) {
            advance();
            bool right = unary(evaluate && value, depth);
            // An unasked part yields a placeholder that may be true: in "1 & !2" with 1 false, the
            // right side comes back as true. The settled left side decides, so the placeholder
            // never reaches the result.
            value = value && right;
        }
        return value;
    }
    bool unary(bool evaluate, int depth) {
        bool negate = false;
        // A loop, not recursion, so a long run of "!" uses no stack and does not count as nesting;
        // pairs cancel out.
        while (at(kNot)) {
            advance();
            negate = !negate;
        }
        bool value = primary(evaluate, depth);
        return negate ? !value : value;
    }
    bool primary(bool evaluate, int depth) {
        if (m_it == m_end) fail();
        if (at(kOpen)) {
            // `depth` is the number of parentheses already open, so the 64th level passes and the
            // 65th fails. This is what bounds the recursion.
            if (depth + 1 > ExpressionHandler::kMaxNesting) fail();
            advance();
            bool value = orExpr(evaluate, depth + 1);
            if (!at(kClose)) fail();
            advance();
            return value;
        }
        // An operator where an operand must stand, as in "()" or "1 & | 2".
        if (isOperatorToken(*m_it)) fail();
        const std::string& text = *m_it;
        // Taken before advance, because the callback needs the index of the operand itself and not
        // of the token after it.
        const std::size_t position = m_nPosition;
        advance();
        if (!evaluate) return false;
        return (*m_pAsk)(text, position);
    }

    It m_it;
    It m_end;
    const Ask* m_pAsk;
    std::size_t m_nPosition = 0;
};

// The operand callback of handle, as the parser asks it.
struct AskText {
    const ExpressionHandler::OperandFunction* operand;
    bool operator()(const std::string& text, std::size_t) const { return (*operand)(text); }
};

// Builds the nodes of a parsed form by the grammar of Parser (the same
// shape checks): on a fault it throws Malformed.
class Builder {
public:
    typedef ExpressionHandler::Tokens::const_iterator It;
    // The vectors belong to the Parsed being built and are filled as the descent goes, so after a
    // fault they hold a partial result that parse has to clear.
    Builder(It begin, It end, std::vector<std::string>& operands, std::vector<ExpressionHandler::Parsed::Node>& nodes,
            std::vector<std::size_t>& children)
        : m_it(begin), m_end(end), m_operands(operands), m_nodes(nodes), m_children(children) {}

    std::size_t whole() {
        if (m_it == m_end) throw Malformed();
        const std::size_t root = orExpr(0);
        if (m_it != m_end) throw Malformed();
        return root;
    }

private:
    typedef ExpressionHandler::Parsed::Node Node;
    bool at(const char* t) const { return m_it != m_end && *m_it == t; }

    // Nodes refer to each other by index because m_nodes may reallocate as it grows. A child is
    // added before its parent.
    std::size_t add(Node node) {
        m_nodes.push_back(node);
        return m_nodes.size() - 1;
    }
    // A node joining `parts` with `kind`, or the part itself when alone.
    std::size_t join(Node::Kind kind, const std::vector<std::size_t>& parts) {
        if (parts.size() == 1) return parts[0];
        // The child list is written in one run after all parts are built, so the runs of nested
        // nodes cannot mix. "1 & 2 | 3" gives operand nodes 0 and 1, And node 2 (children 0, 1),
        // operand node 3, and Or node 4 with first 2 and count 2 (children 2, 3).
        const std::size_t first = m_children.size();
        m_children.insert(m_children.end(), parts.begin(), parts.end());
        return add(Node{kind, 0, first, parts.size()});
    }
    std::size_t orExpr(int depth) {
        std::vector<std::size_t> parts{andExpr(depth)};
        while (at(kOr)) {
            ++m_it;
            parts.push_back(andExpr(depth));
        }
        return join(Node::Or, parts);
    }
    std::size_t andExpr(int depth) {
        std::vector<std::size_t> parts{unary(depth)};
        while (at(kAnd)) {
            ++m_it;
            parts.push_back(unary(depth));
        }
        return join(Node::And, parts);
    }
    std::size_t unary(int depth) {
        bool negate = false;
        while (at(kNot)) {
            ++m_it;
            negate = !negate;
        }
        const std::size_t node = primary(depth);
        // An even number of "!" adds no node.
        return negate ? add(Node{Node::Not, node, 0, 0}) : node;
    }
    std::size_t primary(int depth) {
        if (m_it == m_end) throw Malformed();
        if (at(kOpen)) {
            // The same limit as in Parser; it also bounds the recursion of Parsed::value over the
            // finished tree.
            if (depth + 1 > ExpressionHandler::kMaxNesting) throw Malformed();
            ++m_it;
            const std::size_t node = orExpr(depth + 1);
            if (!at(kClose)) throw Malformed();
            ++m_it;
            return node;
        }
        if (isOperatorToken(*m_it)) throw Malformed();
        // Numbered by occurrence, not by text: "5 | 5" has operands 0 and 1.
        m_operands.push_back(*m_it);
        ++m_it;
        return add(Node{Node::Operand, m_operands.size() - 1, 0, 0});
    }

    It m_it;
    It m_end;
    std::vector<std::string>& m_operands;
    std::vector<Node>& m_nodes;
    std::vector<std::size_t>& m_children;
};

// The callback of a malformed parsed form, as the parser asks it.
struct AskNumber {
    // Indexed by token position, as parse fills m_tokenOperand.
    const std::vector<std::size_t>* numbers;
    const ExpressionHandler::Parsed::OperandAt* at;
    bool operator()(const std::string&, std::size_t position) const { return (*at)((*numbers)[position]); }
};

// The connector text of an operation code.
const char* connectorOf(int code) { return (code == ExpressionHandler::LOGIC_AND || code == ExpressionHandler::LOGIC_AND_NOT) ? " & " : " | "; }
bool negates(int code) { return code == ExpressionHandler::LOGIC_AND_NOT || code == ExpressionHandler::LOGIC_OR_NOT; }

// Accepts a double with a whole value, such as 2.0, as the code 2.
int operationCode(const bson::BSONElement& e, std::size_t term, std::size_t position) {
    if (!e.isNumber()) {
        throw std::invalid_argument("operation " + std::to_string(position) + " of term " + std::to_string(term) +
                                    " is not a number");
    }
    const double value = e.numberDouble();
    int code = 0;
    // Comparing with the double refuses what the conversion would alter: 1.5 truncates to 1, and
    // the 64-bit 4294967297 has 1 as its low 32 bits.
    if (!bsonNumberToInt(e, code) || value != static_cast<double>(code) || code < ExpressionHandler::LOGIC_AND ||
        code > ExpressionHandler::LOGIC_OR_NOT) {
        throw std::invalid_argument("operation " + std::to_string(position) + " of term " + std::to_string(term) +
                                    " is not a known operation code");
    }
    return code;
}

// A missing key or a value of another type counts as an empty array, so such a term writes nothing
// instead of throwing.
std::vector<bson::BSONElement> arrayOf(const bson::BSONObj& obj, const char* key) {
    bson::BSONElement e = obj.getField(key);
    if (e.type() != bson::Array) return std::vector<bson::BSONElement>();
    return e.Array();
}

}  // namespace

std::string ExpressionHandler::bson2LogicExpression(std::vector<bson::BSONElement>& terms, std::vector<int>& ids,
                                                    const IdPredicate& predicate) {
    // Seeded with the caller's ids, so one list can be passed through several calls without
    // gaining duplicates.
    std::set<int> taken(ids.begin(), ids.end());
    std::string text;
    bool firstGroup = true;
    for (std::size_t k = 0; k < terms.size(); ++k) {
        if (terms[k].type() != bson::Object) {
            throw std::invalid_argument("term " + std::to_string(k) + " is not an object");
        }
        bson::BSONObj term = terms[k].embeddedObject();
        std::vector<bson::BSONElement> catalog = arrayOf(term, "m_nCatalogID");
        std::vector<bson::BSONElement> operations = arrayOf(term, "m_logicalOperation");
        const std::size_t n = catalog.size() < operations.size() ? catalog.size() : operations.size();
        std::string group;
        int groupCode = LOGIC_OR;
        bool firstOperand = true;
        for (std::size_t i = 0; i < n; ++i) {
            // Tested before the code is read, so a bad code beside a skipped id does not throw.
            if (!isIntegerElement(catalog[i])) continue;
            const int code = operationCode(operations[i], k, i);
            const int id = bsonNumberToInt(catalog[i]);
            if (firstOperand) {
                // The first operand kept gives the group its connector, even when it is not at
                // position 0: ids ["x", 10002] with codes [0, 3] give "(!10002)", joined by "|".
                groupCode = code;
                firstOperand = false;
            } else {
                group += connectorOf(code);
            }
            // The "!" goes inside the parentheses and covers this operand alone: ids [7, 8] with
            // codes [2, 1] give "(!7 | 8)", joined by "&".
            if (negates(code)) group += kNot;
            group += std::to_string(id);
            if (predicate && predicate(id) && taken.insert(id).second) ids.push_back(id);
        }
        // Writing "()" would make the whole text malformed. firstGroup stays set, so the next
        // group still gets no leading connector.
        if (firstOperand) continue;
        // Groups are joined flat, so the usual precedence applies when the text is read back: "(1)
        // | (2) & (3)" means 1, or both 2 and 3.
        if (!firstGroup) text += connectorOf(groupCode);
        text += kOpen;
        text += group;
        text += kClose;
        firstGroup = false;
    }
    return text;
}

ExpressionHandler::Tokens ExpressionHandler::preHandle(const std::string& text) {
    Tokens tokens;
    std::vector<std::size_t> offsets;  // text offset of each token, for messages
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        // One entry per token, in step with `tokens`, so that a parser position can be turned into
        // a text offset.
        offsets.push_back(i);
        if (c == '(' || c == ')' || c == '&' || c == '|' || c == '!') {
            tokens.push_back(std::string(1, c));
            ++i;
        } else if (isDigit(c) || ((c == '+' || c == '-') && i + 1 < n && isDigit(text[i + 1]))) {
            // A sign belongs to a number only when a digit follows directly; "- 5" is refused.
            // "3-5" becomes the operands "3" and "-5", which the shape check then rejects.
            std::size_t start = i;
            ++i;
            while (i < n && isDigit(text[i])) ++i;
            tokens.push_back(text.substr(start, i - start));
        } else if (isLetter(c)) {
            std::size_t start = i;
            while (i < n && isLetter(text[i])) ++i;
            // The word is the whole run of letters, so "not5" reads as "!" and "5", while "andnot"
            // is an unknown word.
            const std::string word = lower(text.substr(start, i - start));
            if (word == "and")
                tokens.push_back(kAnd);
            else if (word == "or")
                tokens.push_back(kOr);
            else if (word == "not")
                tokens.push_back(kNot);
            else
                throw std::invalid_argument("unknown word '" + text.substr(start, i - start) + "' at offset " +
                                            std::to_string(start) + " of the expression");
        } else {
            throw std::invalid_argument("unexpected character at offset " + std::to_string(i) + " of the expression");
        }
    }
    // Must come before the check, because Parser treats an empty sequence as a fault.
    if (tokens.empty()) return tokens;
    Parser<Tokens::const_iterator, AskText> parser(tokens.begin(), tokens.end(), nullptr);
    try {
        parser.whole(false);
    } catch (const Malformed&) {
        // Equals the token count when the text ends too early: "(1 &" stops at position 3 of 3 and
        // is reported as "at the end". "1 )" stops at position 1, offset 2.
        std::size_t at = parser.position();
        std::string where = at < offsets.size() ? "at offset " + std::to_string(offsets[at]) : "at the end";
        throw std::invalid_argument("malformed or too deeply nested expression " + where);
    }
    return tokens;
}

bool ExpressionHandler::handle(Tokens& tokens, const OperandFunction& operand) {
    if (tokens.empty()) return false;
    const AskText ask{&operand};
    Parser<Tokens::const_iterator, AskText> parser(tokens.begin(), tokens.end(), &ask);
    try {
        return parser.whole(true);
    } catch (const Malformed&) {
        return false;
    }
}

ExpressionHandler::ParsedPtr ExpressionHandler::parse(const Tokens& tokens) {
    std::shared_ptr<Parsed> parsed = std::make_shared<Parsed>();
    // Copied before parsing, since evaluate runs Parser over this copy when the list is malformed.
    parsed->m_tokens = tokens;
    if (tokens.empty()) return parsed;
    try {
        parsed->m_nRoot =
            Builder(tokens.begin(), tokens.end(), parsed->m_operands, parsed->m_nodes, parsed->m_children).whole();
        // Reached only when Builder consumed the whole list; otherwise the flag keeps its default,
        // false.
        parsed->m_bWellFormed = true;
    } catch (const Malformed&) {
        // Evaluated as handle evaluates it: each token's operand number.
        parsed->m_operands.clear();
        // Builder may have stored operands and nodes before the fault; the numbering has to
        // restart at 0.
        parsed->m_nodes.clear();
        parsed->m_children.clear();
        for (const std::string& token : tokens) {
            // An operator gets the number of the next operand as a filler that is never looked up:
            // "1 & & 2" gives 0, 1, 1, 1 with operands "1" and "2".
            parsed->m_tokenOperand.push_back(parsed->m_operands.size());
            if (!isOperatorToken(token)) parsed->m_operands.push_back(token);
        }
    }
    return parsed;
}

bool ExpressionHandler::Parsed::evaluate(const OperandAt& at) const {
    // The tree holds only what Builder accepted, so this path needs no handling of Malformed.
    if (m_bWellFormed) return value(m_nRoot, at);
    if (m_tokens.empty()) return false;
    const AskNumber ask{&m_tokenOperand, &at};
    Parser<Tokens::const_iterator, AskNumber> parser(m_tokens.begin(), m_tokens.end(), &ask);
    try {
        return parser.whole(true);
    } catch (const Malformed&) {
        return false;
    }
}

bool ExpressionHandler::Parsed::value(std::size_t node, const OperandAt& at) const {
    const Node& n = m_nodes[node];
    switch (n.kind) {
        case Node::Operand:
            return at(n.operand);
        case Node::Not:
            return !value(n.operand, at);
        case Node::And:
            // Stopping at the first false child (for Or, the first true one) asks the same
            // operands as Parser does, in written order.
            for (std::size_t i = 0; i < n.count; ++i)
                if (!value(m_children[n.first + i], at)) return false;
            return true;
        case Node::Or:
            for (std::size_t i = 0; i < n.count; ++i)
                if (value(m_children[n.first + i], at)) return true;
            return false;
    }
    return false;
}

}  // namespace utils
