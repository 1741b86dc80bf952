#include "IntText.h"

#include <locale>
#include <sstream>

namespace pqservice {

std::string intToString(const int& value) {
    std::ostringstream os;
    // The classic locale: no digit grouping whatever the global locale says.
    os.imbue(std::locale::classic());
    os << value;
    return os.str();
}

}  // namespace pqservice
