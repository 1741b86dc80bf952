#pragma once
// The answer of a membership test inside the plug-in: besides yes and no, a
// test that could not read its data (a script error, a result of the wrong
// type, no Lua state) says Unknown. The public tests answer false for it,
// and no memo stores it, neither at the category asked nor at any category
// built over it.

namespace pqservice {

enum class MembershipAnswer { No, Yes, Unknown };

inline MembershipAnswer membershipOf(bool member) { return member ? MembershipAnswer::Yes : MembershipAnswer::No; }

}  // namespace pqservice
