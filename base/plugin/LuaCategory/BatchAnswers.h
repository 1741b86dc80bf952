#pragma once
// The answers of one batch of script-defined categories
// (LuaCategory::askLuaCategoryBatch), by each instrument's position in the
// list the batch asked, for a caller that then tests the instruments of
// that list in turn and would otherwise find each answer in the memo.
//
// For each id of the batch one byte per instrument: '1' in the category,
// '0' not in it, and 0 where the batch holds no answer: an instrument the
// batch left to the single test (a NUL byte in its texts), every instrument
// asked of a script without the batch function, and every answer of an id
// whose batch a clear of the memo overtook. The answers are those of the
// memo when the batch ran: what the memo held, and what the batch stored.
//
// A plain value: no lock, no log line.
#include <cstddef>
#include <string>
#include <vector>

namespace pqservice {

class BatchAnswers {
public:
    // True, with the answer, when the batch answered category id for the
    // instrument at position i.
    bool find(int id, std::size_t i, bool& answer) const {
        for (std::size_t k = 0; k < m_ids.size(); ++k) {
            if (m_ids[k] != id) continue;
            const char held = i < m_columns[k].size() ? m_columns[k][i] : '\0';
            if (held == '\0') return false;
            answer = held == '1';
            return true;
        }
        return false;
    }
    // Forgets every answer.
    void clear() {
        m_ids.clear();
        m_columns.clear();
    }

private:
    friend class LuaCategory;
    // The column of id, made (all without an answer) for `size` instruments.
    std::string& column(int id, std::size_t size) {
        m_ids.push_back(id);
        m_columns.emplace_back(size, '\0');
        return m_columns.back();
    }

    std::vector<int> m_ids;
    std::vector<std::string> m_columns;  // the answers of m_ids[k]
};

}  // namespace pqservice
