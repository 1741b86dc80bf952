#pragma once
#include <map>
#include <string>
#include <tuple>

#include <boost/thread/shared_mutex.hpp>

#include "host/utils/Singleton.h"

namespace pqservice {

// Trader types of the enum registry (bit values).
enum EZvTraderType {
    ZV_TT_STOCK = 1,
    ZV_TT_FUTURE = 2,
    ZV_TT_GOLD = 16,
    ZV_TT_STOCK_OPTION = 32,
    ZV_TT_FOREIGN_FUTURE = 64,
    ZV_TT_HGT = 128,
    ZV_TT_NEW3BOARD = 256,
    ZV_TT_FOREX = 512,
    ZV_TT_FUTURE_OPTION = 1024,
    ZV_TT_SGT = 16384,
    ZV_TT_OTC = 2097152,
};

// The host's enum registry: names of enum items per trader type.
// Every operation is thread-safe (a shared mutex; readers shared). The
// stand-in fills it from the system category table (host/vkbase/
// SysCategoryTable) when it is made: enum "pqservice::EZVRcCategoryID", value
// the category id, trader type that of the table's row.
class TypeManager : public utils::CSingletonT<TypeManager> {
public:
    TypeManager();
    // The item's name, or the empty text when the registry has none.
    std::string getEnumItemName(const std::string& enumName, int value, int traderType) const;
    // Adds or replaces a name (tests and the example host use it).
    void setEnumItemName(const std::string& enumName, int value, int traderType, const std::string& name);
    // Removes every name of the enum.
    void clearEnum(const std::string& enumName);
    // Drops every change: the registry holds exactly the built-in table again.
    void resetToBuiltIn();

private:
    mutable boost::shared_mutex m_mutex;
    std::map<std::tuple<std::string, int, int>, std::string> m_mapNames;
};

}  // namespace pqservice
