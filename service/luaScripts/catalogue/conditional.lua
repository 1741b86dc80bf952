-- The catalogue's conditional categories (ids 50001 to 59998): user
-- categories holding the instruments of a scope category whose measured
-- value lies in a range. Their records are rows of pq_category (kind
-- 'conditional'), their conditions rows of pq_conditional_category, the
-- members that the catalogue computes rows of pq_conditional_member, and the
-- index of them pq_conditional_index (see ../../sql/conditional.sql). Names,
-- trade types and institutions of single categories are read by
-- queryCategoryName, queryCategoryType and queryCategoryInstitution, which
-- another module of this script defines.
--
-- Run as a module of the catalogue's script: local pqdb = ...

local pqdb = ...

local FIRST_CONDITIONAL_ID = 50001
local LAST_CONDITIONAL_ID = 59998
local ROW_WIDTH = 7

-- The integer of an id text; raises when the text is not an integer.
local function integerOf(text, what)
    return pqdb.readInteger(text, what)
end

local function conditionalId(idText)
    local id = integerOf(idText, "category id")
    if id < FIRST_CONDITIONAL_ID or id > LAST_CONDITIONAL_ID then
        error("category id " .. pqdb.argument(idText) .. " is not a conditional category id", 0)
    end
    return id
end

-- {"ids":[...]}: the ids of the stored conditions, ascending.
function queryConditionalCategoryIds(param)
    local db = pqdb.open(param)
    local rows = pqdb.query(db, "SELECT category_id FROM pq_conditional_category "
        .. "WHERE category_id >= ? AND category_id <= ? ORDER BY category_id",
        FIRST_CONDITIONAL_ID, LAST_CONDITIONAL_ID)
    local ids = {}
    for i = 1, #rows do ids[i] = tonumber(rows[i].category_id) end
    return '{"ids":' .. pqdb.jsonArray(ids) .. "}"
end

-- The keys of the catalogue's conditional-category record
-- (host/records/ConditionalRecords.h) and the columns they come from.
local CONDITION_FIELDS = {
    { "CategoryID", "category_id" },
    { "ScopeCategoryID", "scope_category_id" },
    { "ConditionType", "condition_type" },
    { "Count", "item_count" },
    { "Value", "int_value" },
    { "StrValue", "str_value" },
    { "StrValue2", "str_value2" },
}
local RANGE_FIELDS = {
    { "LowerType", "lower_type" },
    { "Lower", "lower_value" },
    { "LowerText", "lower_text" },
    { "UpperType", "upper_type" },
    { "Upper", "upper_value" },
    { "UpperText", "upper_text" },
}

-- "key":value members of the columns of a row: texts as JSON strings, the
-- 64-bit integer (read as decimal text, so that no digit is lost) as it
-- stands, every other column as a number.
local function members(row, fields, kinds)
    local parts = {}
    for i = 1, #fields do
        local key, column = fields[i][1], fields[i][2]
        local value = row[column]
        if value ~= nil then
            local json
            if kinds[key] == "text" then
                json = pqdb.jsonValue(tostring(value))
            elseif kinds[key] == "integer" then
                json = pqdb.integerText(value)
                if not json then error("column " .. column .. " is not an integer", 0) end
            else
                json = pqdb.jsonValue(tonumber(value) or 0)
            end
            parts[#parts + 1] = '"' .. key .. '":' .. json
        end
    end
    return parts
end

local TEXT_KEYS = { StrValue = "text", StrValue2 = "text", LowerText = "text", UpperText = "text", Value = "integer" }

-- The condition of the category with the id text `idText`, as the JSON text
--   {"CategoryID":id,"description":{"CategoryID":..,"ScopeCategoryID":..,
--    "ConditionType":..,"ValueRange":{"LowerType":..,"Lower":..,
--    "LowerText":..,"UpperType":..,"Upper":..,"UpperText":..},"Count":..,
--    "Value":..,"StrValue":..,"StrValue2":..}}
-- Raises when the id text is not a conditional id or no condition is stored.
function queryConditionalCategory(idText, param)
    local id = conditionalId(idText)
    local db = pqdb.open(param)
    local rows = pqdb.query(db, "SELECT category_id, scope_category_id, condition_type, lower_type, lower_value, "
        .. "lower_text, upper_type, upper_value, upper_text, item_count, CAST(int_value AS CHAR) AS int_value, str_value, "
        .. "str_value2 "
        .. "FROM pq_conditional_category WHERE category_id = ?", id)
    local row = rows[1]
    if row == nil then error("no condition is stored for category " .. tostring(id), 0) end
    local description = members(row, CONDITION_FIELDS, TEXT_KEYS)
    local range = members(row, RANGE_FIELDS, TEXT_KEYS)
    table.insert(description, 4, '"ValueRange":{' .. table.concat(range, ",") .. "}")
    return '{"CategoryID":' .. pqdb.jsonValue(id) .. ',"description":{' .. table.concat(description, ",") .. "}}"
end

-- Reads the JSON row list [[group code, code, market, name, date text,
-- number, market name], ...]; raises when it is not one.
local function decodeRows(text)
    if type(text) ~= "string" then error("member rows are not a text", 0) end
    return pqdb.decodeRows(text, "member rows", ROW_WIDTH)
end

-- Replaces the members of one category by `list` (rows as decodeRows gives
-- them); a row whose group, market and code came before is skipped.
-- `utf8Texts` as M.inserter takes it.
local function replaceMembers(db, id, list, utf8Texts)
    pqdb.transaction(db, function()
        pqdb.exec(db, "DELETE FROM pq_conditional_member WHERE category_id = ?", id)
        local insert = pqdb.inserter(db, "pq_conditional_member", { "category_id", "group_code", "code", "market",
            "name", "date_text", "main_contract", "market_name" }, utf8Texts)
        local ok, err = pcall(function()
            local seen = {}
            for i = 1, #list do
                local row = list[i]
                local key = row[1] .. "\0" .. row[3] .. "\0" .. row[2]
                if not seen[key] then
                    seen[key] = true
                    insert.run(id, row[1], row[2], row[3], row[4], row[5], row[6], row[7])
                end
            end
        end)
        insert.close()
        if not ok then error(err, 0) end
    end)
end

-- Stores the members that the catalogue computed for one category: `rows`
-- is the JSON row list; it replaces the category's members in one
-- transaction (a malformed list changes nothing). Returns true.
function updateConditionalCategoryTable(idText, rows, param)
    local id = conditionalId(idText)
    local utf8Texts = pqdb.jsonTextsAreUtf8(rows)
    local list = decodeRows(rows)
    replaceMembers(pqdb.open(param), id, list, utf8Texts)
    return true
end

-- Computes and stores the members of a category whose scope is a scripted
-- category (10001 to 40000): the scope's listed instruments that the host
-- knows and that the catalogue's membership test (the published
-- isStockInCppCategory) places in the category. Their rows carry the code
-- and market only (group, name, date, number and market name empty): the
-- script does not see the host's instrument records. Returns true.
function updateConditionalCategoryTableFromLuaCategory(param, scopeText, idText)
    local scope = integerOf(scopeText, "scope category id")
    local id = conditionalId(idText)
    local db = pqdb.open(param)
    local items = pqdb.query(db, "SELECT market, code FROM pq_category_item WHERE category_id = ? "
        .. "ORDER BY market, code", scope)
    local list = {}
    for i = 1, #items do
        local market, code = tostring(items[i].market), tostring(items[i].code)
        if isStockInInstrumentMap(market, code) and isStockInCppCategory(market, code, "", id) then
            list[#list + 1] = { "", code, market, "", "", "", "" }
        end
    end
    replaceMembers(db, id, list)
    return true
end

-- Rebuilds the conditional-category index: one row per stored condition
-- with its name, scope, condition type and number of stored members.
-- Returns true.
function updateConditionalCategoryIndexTable(param)
    local db = pqdb.open(param)
    pqdb.transaction(db, function()
        pqdb.exec(db, "DELETE FROM pq_conditional_index")
        pqdb.exec(db, "INSERT INTO pq_conditional_index (category_id, name, scope_category_id, condition_type, "
            .. "member_count) SELECT c.category_id, COALESCE(k.name, ''), c.scope_category_id, c.condition_type, "
            .. "(SELECT COUNT(*) FROM pq_conditional_member m WHERE m.category_id = c.category_id) "
            .. "FROM pq_conditional_category c LEFT JOIN pq_category k ON k.category_id = c.category_id")
    end)
    return true
end
