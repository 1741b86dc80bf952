#pragma once
#include <string>

namespace pqtest {

// A temporary service folder laid out as the host's:
//   <root>/config/configForRiskControl.lua      (the catalogue's script)
//   <root>/luaScripts/risk/luaCategoryID.lua    (the script category service's script)
//   <root>/bin                                  (the working folder)
// <root> is a new folder /tmp/pqtest-XXXXXX (mkdtemp). The constructor makes
// the folders and changes the working folder to <root>/bin, so that
// "../config/..." resolves as in production; the destructor changes back and
// removes the tree. Failures to make or write throw std::runtime_error.
class ServiceFolder {
public:
    ServiceFolder();
    ~ServiceFolder();
    ServiceFolder(const ServiceFolder&) = delete;
    ServiceFolder& operator=(const ServiceFolder&) = delete;

    void writeCatalogueScript(const std::string& lua);
    void writeCategoryScript(const std::string& lua);
    // Writes a file under the root (folders made as needed).
    void writeFile(const std::string& relativePath, const std::string& text);
    void removeFile(const std::string& relativePath);
    const std::string& root() const { return m_strRoot; }

private:
    std::string m_strRoot;
    std::string m_strOldCwd;
};

// Resets the host stand-in between tests: the trader centre (data centre,
// instrument centre, primitive) is emptied in place (holders of its centres
// see the empty ones), the enum registry goes back to its built-in table,
// logging is enabled and synchronous.
void resetHost();

}  // namespace pqtest
