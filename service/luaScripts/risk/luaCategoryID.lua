-- The script category service's script: script-defined categories and their
-- membership, stock details, A/H share data, strategy ids and the bond issue
-- list, all kept in the service database (see ../sql/schema.sql).
--
-- Loaded by the plug-in's script category service from the working folder
-- (the service's bin folder), so every path here is relative to it. The file
-- may run several times in one state: each run defines the functions anew and
-- starts with nothing loaded.
--
-- Functions that receive the database parameter open (or reuse) its
-- connection; the others use the connection of the last initLuaCategory.
-- Errors are raised with a plain message (never holding the password); the
-- plug-in logs them.

local pqdb = dofile("../luaScripts/lib/pqdb.lua")

-- The script-defined categories in memory, loaded from the database by
-- initLuaCategory, initCategoryTable and reloadCategory:
--   categories[id] = { id, name, sysType, tradeType, institution,
--                      items = { [market] = { [code] = true } },
--                      rules = { { market, field, op, pattern }, ... } }
local categories = nil

local SCRIPT_CATEGORY_SQL = "SELECT category_id, name, description, sys_type, trade_type, institution FROM "
    .. "pq_category WHERE ((category_id >= 10001 AND category_id <= 40000) OR "
    .. "(category_id >= 120001 AND category_id <= 130999))"

local function toInteger(value, what)
    local n = pqdb.toInteger(value)
    if not n then error(what .. " must be an integer", 0) end
    return n
end

local function newCategory(row)
    return {
        id = row.category_id,
        name = row.name,
        sysType = row.sys_type,
        tradeType = row.trade_type,
        institution = row.institution,
        items = {},
        rules = {},
    }
end

-- Reads the members and rules of the categories of `loaded` (id -> category)
-- whose rows were selected with `where` and its parameters.
local function loadMembers(db, loaded, where, ...)
    local items = pqdb.query(db, "SELECT category_id, market, code FROM pq_category_item WHERE " .. where, ...)
    for i = 1, #items do
        local row = items[i]
        local category = loaded[row.category_id]
        if category then
            local codes = category.items[row.market]
            if not codes then
                codes = {}
                category.items[row.market] = codes
            end
            codes[row.code] = true
        end
    end
    local rules = pqdb.query(db, "SELECT category_id, rule_no, market, field, op, pattern FROM pq_category_rule WHERE "
        .. where .. " ORDER BY category_id, rule_no", ...)
    for i = 1, #rules do
        local row = rules[i]
        local category = loaded[row.category_id]
        if category then
            category.rules[#category.rules + 1] = {
                market = row.market, field = row.field, op = row.op, pattern = row.pattern,
            }
        end
    end
end

-- Loads every script-defined category, or those of one system type.
local function loadCategories(db, sysType)
    local rows
    if sysType == nil then
        rows = pqdb.query(db, SCRIPT_CATEGORY_SQL)
    else
        rows = pqdb.query(db, SCRIPT_CATEGORY_SQL .. " AND sys_type = ?", sysType)
    end
    local loaded = {}
    for i = 1, #rows do loaded[rows[i].category_id] = newCategory(rows[i]) end
    if sysType == nil then
        loadMembers(db, loaded, "1 = 1")
    else
        loadMembers(db, loaded, "category_id IN (SELECT category_id FROM pq_category WHERE sys_type = ?)", sysType)
    end
    return loaded
end

-- Loads one category (nil when the database has no such script category).
local function loadCategory(db, id)
    local rows = pqdb.query(db, SCRIPT_CATEGORY_SQL .. " AND category_id = ?", id)
    if not rows[1] then return nil end
    local loaded = { [id] = newCategory(rows[1]) }
    loadMembers(db, loaded, "category_id = ?", id)
    return loaded[id]
end

local function loadedCategories()
    if not categories then error("script categories are not loaded: initLuaCategory has not run", 0) end
    return categories
end

-- Instrument names reach the membership test as the host holds them, in its
-- code page (GBK), while the stored rule patterns are UTF-8: a name is
-- converted (lua-iconv, Debian's lua-iconv) where a rule compares it. A name
-- of ASCII bytes is the same in both; one that does not convert is compared
-- as it stands, as the host's own conversion leaves such a text.
local gbkToUtf8 = require("iconv").new("UTF-8", "GBK")

local function utf8OfHostText(text)
    if not text:find("[\128-\255]") then return text end
    local converted, err = gbkToUtf8:iconv(text)
    if err then return text end
    return converted
end

-- `name` is the instrument's name in UTF-8 (nil when no rule of the
-- category compares names).
local function ruleMatches(rule, market, code, name)
    if rule.market ~= "*" and rule.market ~= market then return false end
    local text
    if rule.field == "code" then
        text = code
    elseif rule.field == "name" then
        text = name
    else
        return false
    end
    local pattern = rule.pattern
    if rule.op == "equals" then return text == pattern end
    if rule.op == "prefix" then return text:sub(1, #pattern) == pattern end
    if rule.op == "suffix" then return #pattern <= #text and text:sub(#text - #pattern + 1) == pattern end
    if rule.op == "contains" then return text:find(pattern, 1, true) ~= nil end
    return false
end

------------------------------------------------------------------------------
-- Start-up and reloads

-- Opens the database of `param` and loads every script-defined category.
function initLuaCategory(param)
    local db = pqdb.open(param)
    categories = loadCategories(db, nil)
end

-- Reloads the script-defined categories of one system type (a negative type:
-- all of them) from the database.
function initCategoryTable(param, sysType)
    local db = pqdb.open(param)
    sysType = toInteger(sysType, "system type")
    if sysType < 0 then
        categories = loadCategories(db, nil)
        return
    end
    local loaded = loadCategories(db, sysType)
    local all = categories or {}
    for id, category in pairs(all) do
        if category.sysType == sysType then all[id] = nil end
    end
    for id, category in pairs(loaded) do all[id] = category end
    categories = all
end

-- Reloads one category from the database; a category no longer stored is
-- dropped. The institution is the caller's and is not used.
function reloadCategory(param, institution, id)
    local db = pqdb.open(param)
    id = toInteger(id, "category id")
    local all = categories or {}
    all[id] = loadCategory(db, id)
    categories = all
end

-- Replaces the members of category `id` by the group map `groupsJson`, a JSON
-- object from market to the list of its codes ({} leaves the category
-- empty), and reloads it. A category not yet stored is created, owned by
-- `institution`.
function updateSingleCategoryStockGroup(param, institution, id, groupsJson)
    local db = pqdb.open(param)
    id = toInteger(id, "category id")
    institution = toInteger(institution, "institution")
    if not pqdb.isScriptCategoryId(id) then error("category " .. id .. " is not a script-defined category", 0) end
    local groups = pqdb.decodeObject(groupsJson, "group map")
    -- Markets in order, so that the members are written and a fault named
    -- alike on every run.
    local markets = {}
    for market in pairs(groups) do
        if type(market) ~= "string" or market == "" then
            error("group map is not a JSON object from market texts to code lists", 0)
        end
        markets[#markets + 1] = market
    end
    table.sort(markets)
    local members = {}
    for m = 1, #markets do
        local market = markets[m]
        local codes = groups[market]
        if not pqdb.isList(codes) then error("group map entry " .. pqdb.argument(market) .. " is not a list", 0) end
        for i = 1, #codes do
            if type(codes[i]) ~= "string" or codes[i] == "" then
                error("group map entry " .. pqdb.argument(market) .. " holds an empty or non-text code", 0)
            end
            members[#members + 1] = { market, codes[i] }
        end
    end
    pqdb.transaction(db, function()
        local rows = pqdb.query(db, "SELECT category_id FROM pq_category WHERE category_id = ?", id)
        if not rows[1] then
            local sysType = 0
            if id > 20000 and id <= 40000 then sysType = 2 end
            pqdb.insert(db, "pq_category", { "category_id", "name", "description", "sys_type", "trade_type",
                "institution", "kind" }, id, "分类" .. string.format("%d", id), "", sysType, -1, institution, "script")
        end
        pqdb.exec(db, "DELETE FROM pq_category_item WHERE category_id = ?", id)
        local insert = pqdb.inserter(db, "pq_category_item", { "category_id", "market", "code" })
        local ok, err = pcall(function()
            local seen = {}
            for i = 1, #members do
                local market, code = members[i][1], members[i][2]
                seen[market] = seen[market] or {}
                if not seen[market][code] then
                    seen[market][code] = true
                    insert.run(id, market, code)
                end
            end
        end)
        insert.close()
        if not ok then error(err, 0) end
    end)
    local all = categories or {}
    all[id] = loadCategory(db, id)
    categories = all
end

-- Stores the host's bond issue list: a JSON array of items
-- [market, code, issuer id, issue date, issuer name]; items already stored
-- are replaced, others stay (of two items of one market and code, the
-- later is stored). A list that is UTF-8 throughout, as the plug-in builds
-- it, has its texts measured against their columns without a check of
-- each text's bytes.
function writeBondInfo(list, param)
    local db = pqdb.open(param)
    -- Before decoding, so that the check's garbage goes before the list's.
    local utf8Texts = pqdb.jsonTextsAreUtf8(list)
    local items = pqdb.decodeArray(list, "bond issue list")
    pqdb.transaction(db, function()
        local delete = pqdb.prepare(db, "DELETE FROM pq_bond_issue WHERE market = ? AND code = ?")
        local insert = pqdb.inserter(db, "pq_bond_issue", { "market", "code", "issuer_id", "issue_date",
            "issuer_name" }, utf8Texts)
        for i = 1, #items do
            local item = items[i]
            if type(item) ~= "table" or #item ~= 5 then error("bond issue " .. i .. " does not hold five texts", 0) end
            for k = 1, 5 do
                if type(item[k]) ~= "string" then error("bond issue " .. i .. " does not hold five texts", 0) end
            end
            delete.run(item[1], item[2])
            insert.runTextRow(item)
        end
        delete.close()
        insert.close()
    end)
end

------------------------------------------------------------------------------
-- Membership and ids

-- True when `category` lists the instrument or one of its rules matches it;
-- `name` as the host holds it (GBK).
local function categoryHolds(category, market, code, name)
    local codes = category.items[market]
    if codes and codes[code] then return true end
    local rules = category.rules
    local utf8Name = nil
    for i = 1, #rules do
        if utf8Name == nil and rules[i].field == "name" then utf8Name = utf8OfHostText(name or "") end
        if ruleMatches(rules[i], market, code, utf8Name) then return true end
    end
    return false
end

-- True when the instrument is listed in category `id` or matches one of its
-- rules; false for a category the script does not define. `name` is the
-- instrument's name as the host holds it (GBK).
function isStockInLuaCategory(market, code, name, id)
    local category = loadedCategories()[pqdb.toInteger(id) or false]
    if not category then return false end
    return categoryHolds(category, market, code, name)
end

-- The test of one rule on a code alone: a prefix of a text pattern is
-- compared in place; every other rule is ruleMatches' (its errors
-- included).
local function codeRuleTest(rule, market)
    local pattern = rule.pattern
    if rule.field == "code" and rule.op == "prefix" and type(pattern) == "string" then
        return function(code) return code:find(pattern, 1, true) == 1 end
    end
    return function(code) return ruleMatches(rule, market, code, nil) end
end

-- The answers of a batch whose rules read no names: one per code, each
-- code read by one pattern match over the codes text in place of a loop
-- step (isStocksInLuaCategory's answers and errors).
local function answersOfCodes(market, count, codes, listed, rulesHere)
    if count <= 0 then return "" end
    local answerOf
    if #rulesHere == 0 then
        answerOf = function(code) return listed[code] and "1" or "0" end
    else
        local tests = {}
        for r = 1, #rulesHere do tests[r] = codeRuleTest(rulesHere[r], market) end
        local testCount = #tests
        answerOf = function(code)
            if listed and listed[code] then return "1" end
            for r = 1, testCount do
                if tests[r](code) then return "1" end
            end
            return "0"
        end
    end
    -- The first `count` codes become their answers; what follows them is
    -- copied as it is and cut off.
    local answers, read = codes:gsub("([^\0]*)\0", answerOf, count)
    if read < count then error("the code list holds fewer than " .. count .. " codes", 0) end
    return answers:sub(1, count)
end

-- isStockInLuaCategory for `count` instruments of one market: `codes` and
-- `names` (GBK) hold their codes and names in order, each followed by a NUL
-- byte. The answer holds one "1" (in the category) or "0" per instrument.
-- A market that the category neither lists nor names in a rule is answered
-- without reading the texts; names are read only for a name rule.
function isStocksInLuaCategory(id, market, count, codes, names)
    local category = loadedCategories()[pqdb.toInteger(id) or false]
    count = toInteger(count, "instrument count")
    local listed = category and category.items[market]
    -- The rules that can match an instrument of this market, in order (the
    -- others never match it, whatever its code and name).
    local rulesHere, readsNames = {}, false
    if category then
        local rules = category.rules
        for i = 1, #rules do
            if rules[i].market == "*" or rules[i].market == market then
                rulesHere[#rulesHere + 1] = rules[i]
                if rules[i].field == "name" then readsNames = true end
            end
        end
    end
    local ruleCount = #rulesHere
    if not listed and ruleCount == 0 then return string.rep("0", count) end
    if not readsNames then return answersOfCodes(market, count, codes, listed, rulesHere) end
    local answers = {}
    local nextCode = codes:gmatch("([^\0]*)\0")
    local nextName = readsNames and names:gmatch("([^\0]*)\0")
    for i = 1, count do
        local code = nextCode()
        if code == nil then error("the code list holds fewer than " .. count .. " codes", 0) end
        local name = nil
        if nextName then
            name = nextName()
            if name == nil then error("the name list holds fewer than " .. count .. " names", 0) end
        end
        local holds = listed and listed[code]
        if not holds then
            local utf8Name = nil
            for r = 1, ruleCount do
                local rule = rulesHere[r]
                if utf8Name == nil and rule.field == "name" then utf8Name = utf8OfHostText(name) end
                if ruleMatches(rule, market, code, utf8Name) then
                    holds = true
                    break
                end
            end
        end
        answers[i] = holds and "1" or "0"
    end
    return table.concat(answers)
end

-- {"content":[ids]}: the ids of the script-defined categories, ascending.
function getLuaCategoryIds()
    local ids = {}
    for id in pairs(loadedCategories()) do ids[#ids + 1] = id end
    table.sort(ids)
    return '{"content":' .. pqdb.jsonArray(ids) .. '}'
end

local CATEGORY_KEYS = { "CategoryID", "Name", "Description", "SysType", "TradeType", "Institution" }

-- The categories stored with ids from `firstText` to `lastText` (decimal
-- texts, both included), each as {"Category": {...}}.
function queryThirdCategory(firstText, lastText, param)
    local db = pqdb.open(param)
    local first = toInteger(firstText, "first category id")
    local last = toInteger(lastText, "last category id")
    local rows = pqdb.query(db, "SELECT category_id, name, description, sys_type, trade_type, institution FROM "
        .. "pq_category WHERE category_id >= ? AND category_id <= ? ORDER BY category_id", first, last)
    local out = pqdb.newStringVector()
    for i = 1, #rows do
        local row = rows[i]
        local record = {
            CategoryID = row.category_id, Name = row.name, Description = row.description or "",
            SysType = row.sys_type, TradeType = row.trade_type, Institution = row.institution,
        }
        out:push_back('{"Category":' .. pqdb.jsonObject(record, CATEGORY_KEYS) .. '}')
    end
    return out
end

------------------------------------------------------------------------------
-- A/H shares, stock details, strategies

local function key(market, code) return market .. "|" .. code end

-- {"AtoH":[A key, H key, ...], "HtoA":[H key, A key, ...]}; keys are
-- market|code.
function queryHGTVersusStock(param)
    local db = pqdb.open(param)
    local rows = pqdb.query(db, "SELECT a_market, a_code, h_market, h_code FROM pq_ah_pair ORDER BY a_market, a_code")
    local atoh, htoa = {}, {}
    for i = 1, #rows do
        local a = key(rows[i].a_market, rows[i].a_code)
        local h = key(rows[i].h_market, rows[i].h_code)
        atoh[#atoh + 1] = a
        atoh[#atoh + 1] = h
        htoa[#htoa + 1] = h
        htoa[#htoa + 1] = a
    end
    return '{"AtoH":' .. pqdb.jsonArray(atoh) .. ',"HtoA":' .. pqdb.jsonArray(htoa) .. '}'
end

-- {"AHStockFloatVol":[market code, volume, ...], "AHStockTotalVol":[...]};
-- keys are the market followed directly by the code.
function queryAHShareInfo(param)
    local db = pqdb.open(param)
    local rows = pqdb.query(db, "SELECT market, code, float_volume, total_volume FROM pq_ah_volume ORDER BY market, code")
    local float, total = {}, {}
    for i = 1, #rows do
        local k = rows[i].market .. rows[i].code
        float[#float + 1] = k
        float[#float + 1] = tonumber(rows[i].float_volume) or 0
        total[#total + 1] = k
        total[#total + 1] = tonumber(rows[i].total_volume) or 0
    end
    return '{"AHStockFloatVol":' .. pqdb.jsonArray(float) .. ',"AHStockTotalVol":' .. pqdb.jsonArray(total) .. '}'
end

local STOCK_DETAIL_KEYS = { "Market", "Code", "Name", "IndustryID", "IndustryName" }

-- One JSON object per stock with its industry.
function queryStockDetails(param)
    local db = pqdb.open(param)
    local rows = pqdb.query(db, "SELECT d.market, d.code, d.name, d.industry_id, i.name AS industry_name FROM "
        .. "pq_stock_detail d LEFT JOIN pq_industry i ON i.industry_id = d.industry_id ORDER BY d.market, d.code")
    local out = pqdb.newStringVector()
    for i = 1, #rows do
        local row = rows[i]
        local record = {
            Market = row.market, Code = row.code, Name = row.name or "", IndustryID = row.industry_id or "",
            IndustryName = row.industry_name or "",
        }
        out:push_back(pqdb.jsonObject(record, STOCK_DETAIL_KEYS))
    end
    return out
end

-- The strategy id of a strategy number, "" when there is none.
function getStrategyId(number)
    local db = pqdb.last()
    local rows = pqdb.query(db, "SELECT strategy_id FROM pq_strategy WHERE strategy_no = ?", toInteger(number,
        "strategy number"))
    if rows[1] then return rows[1].strategy_id end
    return ""
end

-- Further functions (reference data), one module per concern.
pqdb.loadModules("category", pqdb.categoryModules)
