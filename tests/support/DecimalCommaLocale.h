#pragma once
#include <string>

namespace pqtest {

// While alive, the process runs under a locale whose decimal point is ','
// (de_DE.UTF-8, or another one the machine has). When the machine has none,
// one is made once with localedef into a folder under /tmp and found through
// LOCPATH. active() is false, with the reason in why(), when neither works;
// the test then skips. The destructor puts the previous locale back.
class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool active() const { return m_bActive; }
    const std::string& why() const { return m_strWhy; }

private:
    std::string m_strOld;
    bool m_bActive = false;
    std::string m_strWhy;
};

}  // namespace pqtest
