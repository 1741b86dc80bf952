#include "VkBase.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <luabind/shared_ptr_converter.hpp>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "host/utils/Bson.h"
#include "host/utils/Markets.h"
#include "SysCategoryTable.h"
#include "TraderCenter.h"

namespace pqservice {

namespace {

typedef std::vector<std::string> StringVector;
typedef std::vector<bson::BSONObj> BsonVector;

// Bound as free functions: noexcept members cannot be given to .def.
void stringVectorPushBack(StringVector& v, const std::string& s) { v.push_back(s); }
int stringVectorSize(const StringVector& v) { return static_cast<int>(v.size()); }
std::string stringVectorAt(const StringVector& v, int i) {
    if (i < 0 || static_cast<size_t>(i) >= v.size()) throw std::out_of_range("StringVector index out of range");
    return v[static_cast<size_t>(i)];
}
void bsonVectorPushBack(BsonVector& v, const bson::BSONObj& o) { v.push_back(o.getOwned()); }
int bsonVectorSize(const BsonVector& v) { return static_cast<int>(v.size()); }
bson::BSONObj bsonVectorAt(const BsonVector& v, int i) {
    if (i < 0 || static_cast<size_t>(i) >= v.size()) throw std::out_of_range("BsonVector index out of range");
    return v[static_cast<size_t>(i)];
}
std::string bsonJsonString(const bson::BSONObj& o) { return o.jsonString(); }
bson::BSONObj bsonFromJson(const std::string& text) { return utils::readJson(text).getOwned(); }

void registerBase(lua_State* L) {
    using namespace luabind;
    module(L)[
        class_<CCategoryInfo, boost::shared_ptr<CCategoryInfo>>("CCategoryInfo")
            .def(constructor<>())
            .def_readwrite("m_nCategoryId", &CCategoryInfo::m_nCategoryId)
            .def_readwrite("m_strName", &CCategoryInfo::m_strName)
            .def_readwrite("m_strDescription", &CCategoryInfo::m_strDescription)
            .def_readwrite("m_eSysType", &CCategoryInfo::m_eSysType)
            .def_readwrite("m_eTradeType", &CCategoryInfo::m_eTradeType)
            .def_readwrite("m_nInstitution", &CCategoryInfo::m_nInstitution)
            .def_readwrite("m_strExtra", &CCategoryInfo::m_strExtra),
        class_<StringVector>("StringVector")
            .def(constructor<>())
            .def("push_back", &stringVectorPushBack)
            .def("size", &stringVectorSize)
            .def("at", &stringVectorAt),
        class_<bson::BSONObj>("BSONObj")
            .def(constructor<>())
            .def("jsonString", &bsonJsonString),
        class_<BsonVector>("BsonVector")
            .def(constructor<>())
            .def("push_back", &bsonVectorPushBack)
            .def("size", &bsonVectorSize)
            .def("at", &bsonVectorAt),
        def("bsonFromJson", &bsonFromJson)
    ];
}

// The allocator of the host's states. luabind keeps its object_rep (which
// asks for 16-byte alignment) at the start of a userdata's memory, which Lua
// 5.2 places right after its userdata header inside the allocated block; with
// malloc's 16-byte blocks and a 40-byte header that address is only 8-aligned.
// Every block is therefore handed out at an offset chosen once so that
// userdata memory lands on a 16-byte boundary; the offset is measured with a
// probe state rather than assumed.
constexpr size_t kUserdataAlignment = 16;
size_t g_nBlockOffset = 0;  // set once before any host state exists

void* alignedAlloc(void* ud, void* ptr, size_t /*oldSize*/, size_t newSize) {
    size_t offset = ud ? *static_cast<const size_t*>(ud) : 0;
    char* base = ptr ? static_cast<char*>(ptr) - offset : nullptr;
    if (newSize == 0) {
        std::free(base);
        return nullptr;
    }
    char* block = static_cast<char*>(std::realloc(base, newSize + offset));
    return block ? block + offset : nullptr;
}

// Finds the offset: in a probe state, the distance from the block of a new
// userdata to its memory gives Lua's userdata header size.
struct ProbeAlloc {
    char* last = nullptr;
    static void* alloc(void* ud, void* ptr, size_t oldSize, size_t newSize) {
        void* p = alignedAlloc(nullptr, ptr, oldSize, newSize);
        static_cast<ProbeAlloc*>(ud)->last = static_cast<char*>(p);
        return p;
    }
};

size_t measureBlockOffset() {
    ProbeAlloc probe;
    lua_State* L = lua_newstate(&ProbeAlloc::alloc, &probe);
    if (L == nullptr) return 0;
    probe.last = nullptr;
    char* memory = static_cast<char*>(lua_newuserdata(L, 1));
    size_t header = (probe.last != nullptr && memory >= probe.last) ? static_cast<size_t>(memory - probe.last) : 0;
    lua_close(L);
    // Blocks come 16-aligned from malloc: shift them so that block + header is.
    return (kUserdataAlignment - header % kUserdataAlignment) % kUserdataAlignment;
}

int panic(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", message ? message : "?");
    return 0;
}

}  // namespace

lua_State* initBaseLua() {
    static const size_t offset = (g_nBlockOffset = measureBlockOffset());
    (void)offset;
    lua_State* L = lua_newstate(&alignedAlloc, &g_nBlockOffset);
    if (L == nullptr) return nullptr;
    lua_atpanic(L, &panic);
    try {
        luaL_openlibs(L);
        luabind::open(L);
        registerBase(L);
    } catch (...) {
        lua_close(L);
        return nullptr;
    }
    return L;
}

bool isTypedStock(int id, const std::string& market, const std::string& code, const std::string& name) {
    const SysCategoryEntry* entry = findSysCategory(id);
    if (entry == nullptr) return false;
    CInstrumentDetailPtr instrument;
    if (entry->needsInstrument) instrument = TraderCenter::instance()->getDataCenter()->getInstrument(market, code);
    return entry->rule(SysRuleInput{market, code, name, instrument.get()});
}

bool isTypedStock(int id, const std::string& market, const std::string& code, const std::string& name,
                  const CInstrumentDetailPtr& instrument) {
    if (!instrument) return isTypedStock(id, market, code, name);
    const SysCategoryEntry* entry = findSysCategory(id);
    if (entry == nullptr) return false;
    return entry->rule(SysRuleInput{market, code, name, instrument.get()});
}

bool isFutureOptionCode(const CInstrumentDetailPtr& instrument) {
    return instrument && utils::isFutureOptionMarket(instrument->ExchangeID) &&
           utils::isFutureOptionInstrument(instrument->InstrumentID);
}

bool isGgtVirtualCode(const std::string& code) {
    if (code.size() != 5 && code.size() != 6) return false;
    for (char c : code)
        if (c < '0' || c > '9') return false;
    return code.compare(0, 2, "99") == 0 || code.compare(0, 2, "88") == 0;
}

namespace {
// Ratings from the highest down; a text not listed ranks below all of them.
const char* const kRatings[] = {
    "AAA+", "AAA", "AAA-", "AA+", "AA", "AA-", "A+", "A", "A-", "BBB+", "BBB", "BBB-", "BB+", "BB", "BB-",
    "B+", "B", "B-", "CCC+", "CCC", "CCC-", "CC", "C", "D", "A-1", "A-2", "A-3",
};
// Rank of a rating: higher is better; 0 for a text not listed.
int ratingRank(const std::string& rating) {
    size_t b = rating.find_first_not_of(" \t");
    size_t e = rating.find_last_not_of(" \t");
    if (b == std::string::npos) return 0;
    std::string text = rating.substr(b, e - b + 1);
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const int n = static_cast<int>(sizeof(kRatings) / sizeof(kRatings[0]));
    for (int i = 0; i < n; ++i)
        if (text == kRatings[i]) return n - i;
    return 0;
}
}  // namespace

int compareBondRating(const std::string& a, const std::string& b) {
    int ra = ratingRank(a), rb = ratingRank(b);
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

}  // namespace pqservice
