/*
 * Switches the whole process to a locale with a decimal comma and puts the old one back on
 * destruction. The constructor saves the current locale name, tries the installed locales, and
 * builds one only when none of them fits, then tries the names again. The folder of a built locale
 * is a function-local static, so later objects in the process reuse it.
 */
#include "DecimalCommaLocale.h"

#include <stdlib.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

namespace pqtest {

namespace {

bool setCommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            const lconv* conv = std::localeconv();
            // Loading is not enough: a locale whose decimal point is still "." is passed over and
            // the next name is tried.
            if (conv != nullptr && std::strcmp(conv->decimal_point, ",") == 0) return true;
        }
    }
    return false;
}

std::string& madeFolder() {
    static std::string folder;
    return folder;
}

void removeMadeFolder() {
    const std::string command = "rm -rf '" + madeFolder() + "'";
    if (std::system(command.c_str()) != 0) return;
}

// Makes de_DE.UTF-8 under a folder of its own (removed at exit) and points
// LOCPATH at it.
bool makeLocale(std::string& why) {
    std::string& folder = madeFolder();
    if (folder.empty()) {
        char pattern[] = "/tmp/pqtest-locale-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            why = "cannot make a folder for localedef";
            return false;
        }
        const std::string command =
            std::string("localedef -i de_DE -f UTF-8 ") + pattern + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            why = "localedef cannot make de_DE.UTF-8 on this machine";
            // The path is set just long enough for removeMadeFolder() to delete it, then cleared,
            // so that a later call starts afresh and does not take a failed build for a finished
            // one.
            folder = pattern;
            removeMadeFolder();
            folder.clear();
            return false;
        }
        folder = pattern;
        std::atexit(removeMadeFolder);
    }
    setenv("LOCPATH", folder.c_str(), 1);
    return true;
}

}  // namespace

DecimalCommaLocale::DecimalCommaLocale() {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because a later setlocale call may overwrite the text it returned.
    m_strOld = old ? old : "C";
    m_bActive = setCommaLocale();
    if (!m_bActive && makeLocale(m_strWhy)) {
        m_bActive = setCommaLocale();
        if (!m_bActive) m_strWhy = "the locale made by localedef does not load";
    }
    // A name that loaded but failed the comma check would otherwise stay in force.
    if (!m_bActive) std::setlocale(LC_ALL, m_strOld.c_str());
}

DecimalCommaLocale::~DecimalCommaLocale() { std::setlocale(LC_ALL, m_strOld.c_str()); }

}  // namespace pqtest
