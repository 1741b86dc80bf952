-- The catalogue's Wind industry and bond rating categories (see
-- ../../sql/wind.sql). The trade type that the catalogue asks for each of
-- them ("queryCategoryType") is the one every stored category has
-- (grouping.lua).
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
