#pragma once
// Records of the categories built from other categories: grouping
// categories, logic-grouping categories, caller-described groups, and the
// items that feed a logic-grouping category's member table. BSON key names
// are written beside the fields; bsonValueFromObj reads them and
// appendElements writes them, and the service scripts use the same names.
//
// Lists of ids are BSON arrays of numbers, each read as an int: a 64-bit
// integer cut to its low 32 bits, a double truncated toward zero (0 when it
// is outside the int range). What an element of another type does is written
// beside each list.
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "RecordMacros.h"
#include "Records.h"

namespace pqservice {

// A grouping category's definition: the "description" object of the
// definition that the back office stores. Key: decimal id.
class CSysCategoryGroup : public IData {
public:
    int m_nCategoryId = 0;                                   // "CategoryID"
    std::string m_strName;                                   // "Name"
    // The member categories in order. Elements that are not numbers are
    // skipped.
    std::vector<int> m_vecSubCategoryIds;                    // "SubCategoryIDs"
    PQ_RECORD_DECL(CSysCategoryGroup)
};
typedef boost::shared_ptr<CSysCategoryGroup> CSysCategoryGroupPtr;

// One term of a logic definition: category ids and operation codes that pair
// up by position (utils::ExpressionHandler gives the codes their meaning).
// Elements that are not integers (32- or 64-bit) are skipped.
struct CLogicCategoryTerm {
    std::vector<int> m_vecCatalogIds;                        // "m_nCatalogID"
    std::vector<int> m_vecLogicalOperations;                 // "m_logicalOperation"
};

// A logic-grouping category's definition, as the back office stores it.
// Key: decimal id.
//
// Reading throws std::invalid_argument when an element of "m_logicCategory"
// is not an object (a definition with such a term cannot be read); a
// "m_logicCategory" that is not an array reads as no terms.
class CSysCategoryLogicGroup : public IData {
public:
    int m_nCategoryId = 0;                                   // "CategoryID"
    std::string m_strName;                                   // "Name"
    std::vector<CLogicCategoryTerm> m_vecLogicCategory;      // "m_logicCategory"
    PQ_RECORD_DECL(CSysCategoryLogicGroup)
};
typedef boost::shared_ptr<CSysCategoryLogicGroup> CSysCategoryLogicGroupPtr;

// One sub-group of a group that the host describes itself: index for index,
// a category id and a flag (1: the instrument must not be in the category;
// any other value: it must be in it). Elements that are not numbers read as
// 0, so both lists keep their lengths. Key: the ids joined by KEY_SPLITTER.
class CGroupCategorySubInfo : public IData {
public:
    std::vector<int> m_vecCategoryIds;                       // "CategoryIDs"
    std::vector<int> m_vecFlags;                             // "Flags"
    PQ_RECORD_DECL(CGroupCategorySubInfo)
};
typedef boost::shared_ptr<CGroupCategorySubInfo> CGroupCategorySubInfoPtr;

// One item of a category whose items feed a logic-grouping category's member
// table: the item record with the instrument's name and the three texts and
// the number that the tables of trade type 22 carry. BSON keys: those of
// CArdoCustomCategorySubInfo plus the ones below. Key: that of
// CArdoCustomCategorySubInfo.
class CLogicCategoryItemInfo : public CArdoCustomCategorySubInfo {
public:
    std::string m_strName;                                   // "Name"
    std::string m_strAttr1;                                  // "Attr1"
    std::string m_strAttr2;                                  // "Attr2"
    std::string m_strAttr3;                                  // "Attr3"
    int m_nAttr = 0;                                         // "Attr"
    PQ_RECORD_DECL(CLogicCategoryItemInfo)
};
typedef boost::shared_ptr<CLogicCategoryItemInfo> CLogicCategoryItemInfoPtr;

}  // namespace pqservice
