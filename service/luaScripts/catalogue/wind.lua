-- The catalogue's Wind industry and bond rating categories, and the trade
-- type of any stored category (see ../../sql/wind.sql).
--
-- Both kinds are rows of pq_category: kind 'wind' for the Wind industry
-- categories (ids 100001 to 100999), kind 'bond_rating' for the bond rating
-- categories, named by a rating kind's prefix followed by the rating text
-- (facility "债项评级" from 160001, issuer "主体评级" from 163001, guarantor
-- "担保人评级" from 166001).
--
-- Run as a module of the catalogue's script: local pqdb = ...

local pqdb = ...

local KEYS = { "CategoryID", "Name" }

local function categoriesOfKind(param, kind)
    local db = pqdb.open(param)
    local rows = pqdb.query(db, "SELECT category_id, name FROM pq_category WHERE kind = ? ORDER BY category_id", kind)
    local parts = {}
    for i = 1, #rows do
        parts[i] = pqdb.jsonObject({ CategoryID = tonumber(rows[i].category_id), Name = rows[i].name }, KEYS)
    end
    return '{"content":[' .. table.concat(parts, ",") .. "]}"
end

-- The Wind industry categories: {"content":[{"CategoryID","Name"}, ...]} in
-- id order.
function queryWindCategories(param)
    return categoriesOfKind(param, "wind")
end

-- The bond rating categories: {"content":[{"CategoryID","Name"}, ...]} in id
-- order.
function queryBondLevelCategories(param)
    return categoriesOfKind(param, "bond_rating")
end

-- The trade type of the stored category with the id text `idText`, as a
-- decimal text. Raises when the id text is not an integer or no category has
-- that id. (grouping.lua defines the same function for every stored category;
-- the two answer alike.)
function queryCategoryType(idText, param)
    local id = nil
    if type(idText) == "string" and idText:match("^%s*[-+]?%d+%s*$") then id = tonumber(idText) end
    if id == nil then error("category id '" .. tostring(idText) .. "' is not an integer", 0) end
    local db = pqdb.open(param)
    local rows = pqdb.query(db, "SELECT trade_type FROM pq_category WHERE category_id = ?", id)
    if rows[1] == nil then error("category " .. string.format("%d", id) .. " does not exist", 0) end
    return string.format("%d", tonumber(rows[1].trade_type) or 0)
end
