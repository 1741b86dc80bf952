// Membership tests of the user-defined kinds and of the special sets that the
// host hands in. The dispatch (Membership.cpp) already routes their ids here.
#include "CppCategory.h"

namespace pqservice {

}  // namespace pqservice
