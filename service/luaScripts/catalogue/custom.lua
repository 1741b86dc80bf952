-- The catalogue's custom categories: user categories whose members are an
-- explicit list of instruments. Their records are rows of pq_category with
-- ids 10001 to 20000, their members rows of pq_category_item (see
-- ../../sql/schema.sql). Names, trade types and institutions of single
-- categories are read by queryCategoryName, queryCategoryType and
-- queryCategoryInstitution, which other modules of this script define.
--
-- Run as a module of the catalogue's script: local pqdb = ...

local pqdb = ...

local FIRST_CUSTOM_ID = 10001
local LAST_CUSTOM_ID = 20000

-- The integer of an id text; raises when the text is not an integer.
local function categoryId(idText)
    return pqdb.readInteger(idText, "category id")
end

-- {"ids":[...]}: the ids of the stored custom categories, ascending.
function queryCustomCategoryIds(param)
    local db = pqdb.open(param)
    local rows = pqdb.query(db,
        "SELECT category_id FROM pq_category WHERE category_id >= ? AND category_id <= ? ORDER BY category_id",
        FIRST_CUSTOM_ID, LAST_CUSTOM_ID)
    local ids = {}
    for i = 1, #rows do ids[i] = pqdb.toInteger(rows[i].category_id) end
    return '{"ids":' .. pqdb.jsonArray(ids) .. "}"
end

-- The members of the category with the id text `idText`: a StringVector of
-- JSON texts, one per member in market and code order, each
--   {"content":{"CategoryID":id,"Markets":[market],"Codes":[code]}}
-- Empty when the category has no members. Raises when the id text is not an
-- integer.
function queryCategoryItemIds(idText, param)
    local id = categoryId(idText)
    local db = pqdb.open(param)
    local rows = pqdb.query(db,
        "SELECT market, code FROM pq_category_item WHERE category_id = ? ORDER BY market, code", id)
    local out = pqdb.newStringVector()
    local cjson = pqdb.cjson
    for i = 1, #rows do
        out:push_back('{"content":{"CategoryID":' .. pqdb.jsonValue(id) .. ',"Markets":['
            .. cjson.encode(tostring(rows[i].market)) .. '],"Codes":[' .. cjson.encode(tostring(rows[i].code))
            .. "]}}")
    end
    return out
end
