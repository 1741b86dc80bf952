-- The catalogue's functions of grouping and logic-grouping categories, and
-- the per-category facts (name, trade type, institution) that every kind of
-- stored category shares. Tables: pq_category (schema.sql) and those of
-- ../sql/grouping.sql.
--
-- Loaded by the catalogue's script as a module: `pqdb` is its argument.
-- Every database function receives the parameter text as given in its
-- comment; every outside value reaches SQL as a bound parameter. Errors are
-- raised with a plain message; the catalogue logs them.
--
-- Written in the Lua that 5.1 and 5.2 share.

local pqdb = ...

-- The integer of an id text ("40001"); raises for anything else (a text
-- outside the 32-bit range included).
local function categoryId(idText)
    if type(idText) ~= "string" then error("category id " .. pqdb.argument(idText) .. " is not an integer", 0) end
    return pqdb.readInteger(idText, "category id")
end

-- The pq_category row of an id; raises when there is none.
local function categoryRow(db, id)
    local rows = pqdb.query(db, "SELECT name, trade_type, institution FROM pq_category WHERE category_id = ?", id)
    if rows[1] == nil then error("category " .. string.format("%d", id) .. " does not exist", 0) end
    return rows[1]
end

-- {"ids":[...]} of the stored definitions whose ids satisfy the SQL condition.
local function definitionIds(param, condition)
    local db = pqdb.open(param)
    local rows = pqdb.query(db, "SELECT category_id FROM pq_grouping_definition WHERE " .. condition
        .. " ORDER BY category_id")
    local ids = {}
    for i = 1, #rows do ids[i] = rows[i].category_id end
    return '{"ids":' .. pqdb.jsonArray(ids) .. '}'
end

------------------------------------------------------------------------------
-- Facts of every stored category

-- The name of a category (UTF-8).
function queryCategoryName(idText, param)
    local db = pqdb.open(param)
    return categoryRow(db, categoryId(idText)).name
end

-- The institution of a category, as decimal text.
function queryCategoryInstitution(idText, param)
    local db = pqdb.open(param)
    return string.format("%d", categoryRow(db, categoryId(idText)).institution)
end

-- The trade type of a category, as decimal text.
function queryCategoryType(idText, param)
    local db = pqdb.open(param)
    return string.format("%d", categoryRow(db, categoryId(idText)).trade_type)
end

------------------------------------------------------------------------------
-- Definitions

-- {"ids":[...]} of the grouping categories (40001-50000), ascending.
function queryGroupingCategoryIds(param)
    return definitionIds(param, "category_id BETWEEN 40001 AND 50000")
end

-- {"ids":[...]} of the logic-grouping categories (70001-80000,
-- 131000-131999), ascending.
function queryLogicGroupingCategoryIds(param)
    return definitionIds(param, "(category_id BETWEEN 70001 AND 80000) OR (category_id BETWEEN 131000 AND 131999)")
end

-- The stored definition (JSON text) of a grouping or logic-grouping
-- category; "" when it has none.
function queryGroupingCategory(idText, param)
    local db = pqdb.open(param)
    local rows = pqdb.query(db, "SELECT definition FROM pq_grouping_definition WHERE category_id = ?",
        categoryId(idText))
    if rows[1] == nil then return "" end
    return rows[1].definition
end

------------------------------------------------------------------------------
-- Member tables

-- Replaces the member table of a category by the rows of a JSON array of
-- rows, each an array of seven or eight texts.
function updateGroupingCategoryTable(idText, rowsJson, param)
    local id = categoryId(idText)
    local utf8Texts = pqdb.jsonTextsAreUtf8(rowsJson)
    local rows = pqdb.decodeArray(rowsJson, "the member rows")
    -- A decoded object has no array keys: the length test refuses it.
    for i = 1, #rows do
        local row = rows[i]
        if type(row) ~= "table" or (#row ~= 7 and #row ~= 8) then
            error("member row " .. i .. " is not an array of seven or eight values", 0)
        end
        for j = 1, #row do
            if type(row[j]) ~= "string" then error("value " .. j .. " of member row " .. i .. " is not a text", 0) end
        end
    end
    local db = pqdb.open(param)
    pqdb.transaction(db, function()
        pqdb.exec(db, "DELETE FROM pq_grouping_member WHERE category_id = ?", id)
        local insert = pqdb.inserter(db, "pq_grouping_member", { "category_id", "row_no", "row_type", "code",
            "market", "name", "field5", "field6", "field7", "field8" }, utf8Texts)
        local ok, err = pcall(function()
            for i = 1, #rows do
                local r = rows[i]
                insert.run(id, i, r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8] or "")
            end
        end)
        insert.close()
        if not ok then error(err, 0) end
    end)
end

-- Deletes the member table of a category.
function deleteGroupingCategoryTable(idText, param)
    local db = pqdb.open(param)
    pqdb.exec(db, "DELETE FROM pq_grouping_member WHERE category_id = ?", categoryId(idText))
end

------------------------------------------------------------------------------
-- Items of categories

local itemKeys = { "CategoryID", "Market", "Code", "Name", "Attr1", "Attr2", "Attr3", "Attr" }

-- {"categorys":[items]} of the categories of a JSON array of ids, category by
-- category in the order given: the explicit members (pq_category_item, with
-- the stock's name and the member's extra texts when known), then the rows of
-- the category's member table (pq_grouping_member).
function queryStockCategoryItemsByCategoryList(listText, param)
    local ids = pqdb.decodeIdList(listText, "the category id list")
    local db = pqdb.open(param)
    local items = {}
    for i = 1, #ids do
        local id = ids[i]
        local members = pqdb.query(db, "SELECT i.market AS market, i.code AS code, s.name AS name,"
            .. " a.attr1 AS attr1, a.attr2 AS attr2, a.attr3 AS attr3, a.attr AS attr"
            .. " FROM pq_category_item i"
            .. " LEFT JOIN pq_stock_detail s ON s.market = i.market AND s.code = i.code"
            .. " LEFT JOIN pq_category_item_attr a ON a.category_id = i.category_id AND a.market = i.market"
            .. " AND a.code = i.code"
            .. " WHERE i.category_id = ? ORDER BY i.market, i.code", id)
        for j = 1, #members do
            local m = members[j]
            items[#items + 1] = pqdb.jsonObject({ CategoryID = id, Market = m.market, Code = m.code,
                Name = m.name or "", Attr1 = m.attr1 or "", Attr2 = m.attr2 or "", Attr3 = m.attr3 or "",
                Attr = m.attr or 0 }, itemKeys)
        end
        local rows = pqdb.query(db, "SELECT row_type, code, market, name, field5, field6, field7, field8"
            .. " FROM pq_grouping_member WHERE category_id = ? ORDER BY row_no", id)
        for j = 1, #rows do
            local r = rows[j]
            local item = { CategoryID = id, Market = r.market, Code = r.code, Name = r.name,
                Attr1 = "", Attr2 = "", Attr3 = "", Attr = 0 }
            if r.field8 ~= nil and r.field8 ~= "" then
                item.Attr1, item.Attr2, item.Attr3 = r.field5, r.field6, r.field7
                item.Attr = tonumber(r.field8) or 0
            end
            items[#items + 1] = pqdb.jsonObject(item, itemKeys)
        end
    end
    return '{"categorys":[' .. table.concat(items, ",") .. ']}'
end
