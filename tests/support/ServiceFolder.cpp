/*
 * Builds a temporary service folder and runs the process from its bin folder while the object
 * lives. The working folder belongs to the whole process, so nested objects must end in reverse
 * order, each returning to the folder it found. File methods resolve paths against the root, not
 * the working folder. resetHost() is independent of the folder and clears the shared host objects.
 */
#include "ServiceFolder.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "host/idata/TypeManager.h"
#include "host/utils/Log.h"
#include "host/vkbase/TraderCenter.h"

namespace pqtest {

namespace fs = std::filesystem;

ServiceFolder::ServiceFolder() {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof(cwd)) == nullptr) throw std::runtime_error("ServiceFolder: getcwd failed");
    m_strOldCwd = cwd;
    std::vector<char> pattern;
    const std::string templ = "/tmp/pqtest-XXXXXX";
    pattern.assign(templ.begin(), templ.end());
    // mkdtemp replaces the X's in place, so it needs a writable buffer ending in a null character.
    pattern.push_back('\0');
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(std::string("ServiceFolder: mkdtemp failed: ") + std::strerror(errno));
    m_strRoot = pattern.data();
    fs::create_directories(m_strRoot + "/config");
    fs::create_directories(m_strRoot + "/luaScripts/risk");
    fs::create_directories(m_strRoot + "/bin");
    if (::chdir((m_strRoot + "/bin").c_str()) != 0) {
        // The destructor does not run when a constructor throws, so the folder is removed here.
        std::error_code ec;
        fs::remove_all(m_strRoot, ec);
        throw std::runtime_error("ServiceFolder: chdir failed");
    }
}

ServiceFolder::~ServiceFolder() {
    // Leaves the folder before deleting it, so the process does not stand in a removed one.
    if (::chdir(m_strOldCwd.c_str()) != 0) {
        // The old folder is gone; stay somewhere that exists.
        if (::chdir("/tmp") != 0) {
        }
    }
    std::error_code ec;
    fs::remove_all(m_strRoot, ec);
}

void ServiceFolder::writeCatalogueScript(const std::string& lua) { writeFile("config/configForRiskControl.lua", lua); }

void ServiceFolder::writeCategoryScript(const std::string& lua) { writeFile("luaScripts/risk/luaCategoryID.lua", lua); }

// Creates missing parent folders and replaces a file that exists. Binary mode and the explicit
// size keep the bytes as given, including null characters.
void ServiceFolder::writeFile(const std::string& relativePath, const std::string& text) {
    fs::path path = fs::path(m_strRoot) / relativePath;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("ServiceFolder: cannot write " + path.string());
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) throw std::runtime_error("ServiceFolder: cannot write " + path.string());
}

void ServiceFolder::removeFile(const std::string& relativePath) {
    // With an error code, remove does not throw on a file system error, and a missing file is no
    // error.
    std::error_code ec;
    fs::remove(fs::path(m_strRoot) / relativePath, ec);
}

void resetHost() {
    // These instances outlive a single test, so what one test stored would otherwise reach the
    // next.
    boost::shared_ptr<pqservice::TraderCenter> center = pqservice::TraderCenter::instance();
    center->getDataCenter()->clear();
    center->getInstCenter()->clear();
    center->getPrimitive()->clear();
    pqservice::TypeManager::instance()->resetToBuiltIn();
    utils::CLogCenter::instance()->setLogEnabled(true);
    utils::CLogCenter::instance()->setAsyncLog(false);
}

}  // namespace pqtest
