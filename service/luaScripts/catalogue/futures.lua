-- The catalogue's futures product categories (see ../../sql/futures.sql).
--
-- Every futures product category is a row of pq_category whose description
-- is the product code, with the kind 'future' (old futures product
-- categories, per exchange from its old base: SHFE 2101, CFFEX 2151, DCE
-- 2201, CZCE 2251, INE 2351, foreign exchanges from 103001), 'future_option'
-- (futures-option product categories: SHFE 4101, CFFEX 4201, DCE 4301, CZCE
-- 4401, INE 4501, GFEX 4601) or 'future_new' (new futures product
-- categories: SHFE 60001, CFFEX 61001, DCE 62001, CZCE 63001, INE 64001, GFEX
-- 65001); pq_ft_product adds the exchange, the old id of a new category and
-- its extra text.
--
-- Run as a module of the catalogue's script: local pqdb = ...

local pqdb = ...

-- The id bounds of a query; raises when one is not an integer.
local function idBound(value, what)
    local n = pqdb.toInteger(value)
    if n == nil then error(what .. " must be an integer", 0) end
    return n
end

local function integer(value, default)
    if value == nil then return default end
    return tonumber(value) or default
end

local CATEGORY_KEYS = { "CategoryID", "Name", "Description", "SysType", "TradeType", "Institution" }
local NEW_CATEGORY_KEYS = { "CategoryID", "Name", "OldID", "Property", "SysType", "TradeType", "Institution",
    "Extra" }

-- The old futures and futures-option product categories whose ids lie from
-- firstId to lastId, as {"content":[{"CategoryID","Name","Description",
-- "SysType","TradeType","Institution"}, ...]} in id order ("content" is an
-- empty array when there are none).
function queryFtCategories(param, firstId, lastId)
    local first = idBound(firstId, "first id")
    local last = idBound(lastId, "last id")
    local db = pqdb.open(param)
    local rows = pqdb.query(db, "SELECT category_id, name, description, sys_type, trade_type, institution "
        .. "FROM pq_category WHERE category_id >= ? AND category_id <= ? AND kind IN ('future', 'future_option') "
        .. "ORDER BY category_id", first, last)
    local parts = {}
    for i = 1, #rows do
        local row = rows[i]
        parts[i] = pqdb.jsonObject({
            CategoryID = integer(row.category_id, 0),
            Name = row.name,
            Description = row.description,
            SysType = integer(row.sys_type, 1),
            TradeType = integer(row.trade_type, 1),
            Institution = integer(row.institution, -1),
        }, CATEGORY_KEYS)
    end
    return '{"content":[' .. table.concat(parts, ",") .. "]}"
end

-- The new futures product categories whose ids lie from firstId to lastId,
-- as {"content":[{"CategoryID","Name","OldID","Property","SysType",
-- "TradeType","Institution","Extra"}, ...]} in id order; the empty text when
-- there are none (the catalogue then makes them from the instrument list).
function queryFtNewCategories(param, firstId, lastId)
    local first = idBound(firstId, "first id")
    local last = idBound(lastId, "last id")
    local db = pqdb.open(param)
    local rows = pqdb.query(db, "SELECT c.category_id, c.name, c.description, c.sys_type, c.trade_type, "
        .. "c.institution, " .. pqdb.nullable("p.old_id", "old_id") .. ", p.extra FROM pq_category c LEFT JOIN pq_ft_product p "
        .. "ON p.category_id = c.category_id WHERE c.category_id >= ? AND c.category_id <= ? "
        .. "AND c.kind = 'future_new' ORDER BY c.category_id", first, last)
    if #rows == 0 then return "" end
    local parts = {}
    for i = 1, #rows do
        local row = rows[i]
        local oldId = row.old_id
        if oldId == nil or oldId == "" then oldId = "-1" end
        parts[i] = pqdb.jsonObject({
            CategoryID = integer(row.category_id, 0),
            Name = row.name,
            OldID = tostring(oldId),
            Property = row.description,
            SysType = integer(row.sys_type, 1),
            TradeType = integer(row.trade_type, 1),
            Institution = integer(row.institution, -1),
            Extra = row.extra or "",
        }, NEW_CATEGORY_KEYS)
    end
    return '{"content":[' .. table.concat(parts, ",") .. "]}"
end
