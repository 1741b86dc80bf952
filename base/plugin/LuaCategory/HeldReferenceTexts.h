#pragma once
// Texts of one reference getter of the script category service for many
// instruments, asked in batches (LuaCategory::askHeldTexts) by a caller that
// tests many instruments in one operation (a table write) and holds them for
// that operation alone, so that a text is never older than the operation.
//
// Not locked: one caller fills and reads an object on its own thread.
#include <boost/unordered_map.hpp>
#include <string>

namespace pqservice {

class HeldReferenceTexts {
public:
    enum class Getter { CorporateRating, FacilityRating, ManagerId };
    // `type`: the manager type of ManagerId (unused by the others).
    explicit HeldReferenceTexts(Getter getter, int type = 0) : m_getter(getter), m_type(type) {}
    Getter getter() const { return m_getter; }
    int type() const { return m_type; }
    // The text held for (market, code), null when none is.
    const std::string* find(const std::string& market, const std::string& code) const;
    void add(const std::string& market, const std::string& code, std::string text);

private:
    static std::string keyOf(const std::string& market, const std::string& code);
    Getter m_getter;
    int m_type;
    boost::unordered_map<std::string, std::string> m_texts;
};

}  // namespace pqservice
