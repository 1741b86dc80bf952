#pragma once
// A recoded instrument universe of any size: the rows of an instrument file
// (service/data/instruments.tsv), then copies of them with new codes, row by
// row and round by round, until the universe holds `size` rows; so markets,
// kinds, names and ratings keep the proportions of the file.
//
// A copy's code keeps the original's letters and length where it can: the
// last run of digits is moved (by round * 10^(digits - 3), then to the next
// free value of the same width); a code whose width is full, or that has no
// digits, takes one more digit. A copy may so fall under another code rule of
// its market (600799 copied twice is 602799).
#include <cstddef>
#include <set>
#include <sstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pqbench {

inline std::vector<std::string> splitCells(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return cells;
        start = tab + 1;
    }
}

// Calls fn(row) for each instrument row of an instrument file text, the row
// a map from column name to cell (comment and empty lines skipped).
template <typename F>
void forEachInstrumentRow(const std::string& text, F&& fn) {
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> columns;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells = splitCells(line);
        if (columns.empty()) {
            columns = cells;
            continue;
        }
        std::map<std::string, std::string> row;
        for (std::size_t i = 0; i < columns.size() && i < cells.size(); ++i) row[columns[i]] = cells[i];
        fn(row);
    }
}

// The text of a universe of `size` rows made from the instrument file text
// `sample` (its comment lines dropped, its header kept). Fewer rows than the
// sample: its first `size` rows.
inline std::string recodedUniverse(const std::string& sample, std::size_t size) {
    std::istringstream in(sample);
    std::string line, header;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (header.empty()) {
            header = line;
            continue;
        }
        rows.push_back(splitCells(line));
    }
    std::vector<std::string> columns = splitCells(header);
    std::size_t marketColumn = 0, codeColumn = 1;
    std::vector<std::size_t> ratingColumns;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == "ExchangeID") marketColumn = i;
        if (columns[i] == "InstrumentID") codeColumn = i;
        if (columns[i] == "FacilityRating" || columns[i] == "IssuerRating" || columns[i] == "GuarantorRating")
            ratingColumns.push_back(i);
    }
    // A code is rated once whatever its market (the data centre keeps
    // ratings by code).
    auto rated = [&ratingColumns](const std::vector<std::string>& row) {
        for (std::size_t i : ratingColumns)
            if (i < row.size() && !row[i].empty()) return true;
        return false;
    };

    std::set<std::pair<std::string, std::string>> used;
    std::set<std::string> ratedCodes;
    for (const auto& row : rows) {
        used.insert({row[marketColumn], row[codeColumn]});
        if (rated(row)) ratedCodes.insert(row[codeColumn]);
    }

    std::string out = header + "\n";
    auto emit = [&out](const std::vector<std::string>& row) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i) out += '\t';
            out += row[i];
        }
        out += '\n';
    };
    std::size_t written = 0;
    for (const auto& row : rows) {
        if (written == size) return out;
        emit(row);
        ++written;
    }
    for (std::size_t round = 1; written < size && !rows.empty(); ++round) {
        for (const auto& row : rows) {
            if (written == size) break;
            const std::string& market = row[marketColumn];
            const std::string& code = row[codeColumn];
            std::size_t end = code.size(), begin = end;
            while (begin > 0 && code[begin - 1] >= '0' && code[begin - 1] <= '9') --begin;
            std::string head = code.substr(0, begin);
            std::size_t width = end - begin;
            unsigned long long value = width ? std::stoull(code.substr(begin)) : 0;
            if (width == 0) width = 1;
            const bool isRated = rated(row);
            std::string fresh;
            for (;; ++width) {
                unsigned long long space = 1;
                for (std::size_t i = 0; i < width; ++i) space *= 10;
                unsigned long long step = 1;
                for (std::size_t i = 3; i < width; ++i) step *= 10;
                unsigned long long v = (value + round * step) % space;
                bool found = false;
                for (unsigned long long tries = 0; tries < space; ++tries, v = (v + 1) % space) {
                    std::string digits = std::to_string(v);
                    std::string candidate = head + std::string(width - digits.size(), '0') + digits;
                    if (isRated && ratedCodes.count(candidate)) continue;
                    if (used.insert({market, candidate}).second) {
                        if (isRated) ratedCodes.insert(candidate);
                        fresh = candidate;
                        found = true;
                        break;
                    }
                }
                if (found) break;
            }
            std::vector<std::string> copy = row;
            copy[codeColumn] = fresh;
            emit(copy);
            ++written;
        }
    }
    return out;
}

}  // namespace pqbench
