-- Reference data of the script category service (module "reference"):
-- bond, fund and market figures asked one instrument at a time, the record
-- tables that the service loads whole, and the bond valuation write-back.
-- Tables: ../../sql/reference.sql.
--
-- Run by luaCategoryID.lua with pqdb as its argument; defines globals.
--
-- Per-instrument getters receive (market, code[, extra]) and no database
-- parameter: they use the connection of the last initLuaCategory. Each
-- answers a text: the figure, or "null" when the instrument has none. The
-- loaders receive the database parameter first. Every outside value reaches
-- SQL as a bound parameter; table and column names are the module's own.
--
-- Written in the Lua that 5.1 and 5.2 share.

local pqdb = ...

local function checkText(value, what)
    if type(value) ~= "string" then error(what .. " must be a text", 0) end
    return value
end

local function checkInteger(value, what)
    local n = type(value) == "number" and pqdb.toInteger(value)
    if not n then error(what .. " must be an integer", 0) end
    return n
end

-- The decimal text of a number: integers without a fraction, others with
-- the fewest digits that read back to the same number.
local function numberText(value)
    if value == math.floor(value) and value > -1e15 and value < 1e15 then return string.format("%d", value) end
    for digits = 15, 17 do
        local text = string.format("%." .. digits .. "g", value)
        if tonumber(text) == value then return text end
    end
    return string.format("%.17g", value)
end

-- The value of one column of one instrument's row, nil when there is no row
-- or the column is NULL.
local function instrumentValue(tableName, column, market, code)
    checkText(market, "market")
    checkText(code, "code")
    local rows = pqdb.query(pqdb.last(), "SELECT " .. pqdb.nullable(column, "v") .. " FROM " .. tableName
        .. " WHERE market = ? AND code = ?", market, code)
    if rows[1] == nil then return nil end
    return rows[1].v
end

local function numberAnswer(value)
    local n = tonumber(value)
    if n == nil then return "null" end
    return numberText(n)
end

local function textAnswer(value)
    if value == nil or value == "" then return "null" end
    return tostring(value)
end

local function defineNumberGetter(name, tableName, column)
    _G[name] = function(market, code) return numberAnswer(instrumentValue(tableName, column, market, code)) end
end

local function defineTextGetter(name, tableName, column)
    _G[name] = function(market, code) return textAnswer(instrumentValue(tableName, column, market, code)) end
end

------------------------------------------------------------------------------
-- Numeric figures of one instrument

defineNumberGetter("getBondRemainYear", "pq_ref_bond", "remain_year")
defineNumberGetter("getBondModifiedduration", "pq_ref_bond", "modified_duration")
defineNumberGetter("getPurchaseStartDate", "pq_ref_bond", "purchase_start_date")
defineNumberGetter("getDuration", "pq_ref_bond", "duration")
defineNumberGetter("getBasisPointValue", "pq_ref_bond", "basis_point_value")
defineNumberGetter("getBondPeriod", "pq_ref_bond", "bond_period")
defineNumberGetter("getExercisePeriod", "pq_ref_bond", "exercise_period")
defineNumberGetter("getIssueScale", "pq_ref_bond", "issue_scale")
defineNumberGetter("getIssueVolume", "pq_ref_bond", "issue_volume")
defineNumberGetter("getBondIssueBalance", "pq_ref_bond", "issue_balance")
defineNumberGetter("getSecuPrice", "pq_ref_valuation", "secu_price")
defineNumberGetter("getClearPrice", "pq_ref_valuation", "clear_price")
defineNumberGetter("getDirtyPrice", "pq_ref_valuation", "dirty_price")
defineNumberGetter("getFullDebtNetValuation", "pq_ref_valuation", "full_debt_net_valuation")
defineNumberGetter("getFullSecuNetValuation", "pq_ref_valuation", "full_secu_net_valuation")
defineNumberGetter("getPreDebtNetValuation", "pq_ref_valuation", "pre_debt_net_valuation")
defineNumberGetter("getPreSecuNetValuation", "pq_ref_valuation", "pre_secu_net_valuation")
defineNumberGetter("getFundShareScale", "pq_ref_fund", "share_scale")
defineNumberGetter("getFundCapitalScale", "pq_ref_fund", "capital_scale")
defineNumberGetter("getRecentDisclosureNetValue", "pq_ref_fund", "recent_disclosure_net_value")
defineNumberGetter("getPreQuarterAsset", "pq_ref_fund", "pre_quarter_asset")
defineNumberGetter("getAfloats", "pq_ref_trading", "afloats")
defineNumberGetter("getTurnoverRatePDayRY", "pq_ref_trading", "turnover_rate")

-- The average volume of a period text ("5D", "20D", ...).
function getVOL_AVG(market, code, period)
    checkText(market, "market")
    checkText(code, "code")
    checkText(period, "period")
    local rows = pqdb.query(pqdb.last(), "SELECT " .. pqdb.nullable("vol_avg", "vol_avg") .. " FROM pq_ref_vol_avg WHERE market = ? AND code = ? AND "
        .. "period = ?", market, code, period)
    return numberAnswer(rows[1] and rows[1].vol_avg)
end

-- The valuation price of a price kind ("clean", "dirty", ...), as stored.
function getValuationPrice(market, code, kind)
    checkText(market, "market")
    checkText(code, "code")
    checkText(kind, "price kind")
    local rows = pqdb.query(pqdb.last(), "SELECT " .. pqdb.nullable("price", "price") .. " FROM pq_ref_valuation_price WHERE market = ? AND code = ? "
        .. "AND price_kind = ?", market, code, kind)
    return textAnswer(rows[1] and rows[1].price)
end

-- The special modified duration of a duration kind (an integer), as stored.
function getSpecialModifiedDuration(market, code, kind)
    checkText(market, "market")
    checkText(code, "code")
    kind = checkInteger(kind, "duration kind")
    local rows = pqdb.query(pqdb.last(), "SELECT " .. pqdb.nullable("duration", "duration") .. " FROM pq_ref_special_duration WHERE market = ? AND "
        .. "code = ? AND duration_kind = ?", market, code, kind)
    return textAnswer(rows[1] and rows[1].duration)
end

-- The previous price of an interbank bond; "" when there is none.
function queryIbankPrePrice(code, param)
    checkText(code, "code")
    local db = pqdb.open(param)
    local rows = pqdb.query(db, "SELECT " .. pqdb.nullable("pre_price", "pre_price") .. " FROM pq_ref_ibank_price WHERE code = ?", code)
    local price = rows[1] and tonumber(rows[1].pre_price)
    if price == nil then return "" end
    return numberText(price)
end

-- The rating downgrades, one text each.
function getDeGradeInfo()
    local rows = pqdb.query(pqdb.last(), "SELECT info FROM pq_ref_degrade ORDER BY seq")
    local out = pqdb.newStringVector()
    for i = 1, #rows do out:push_back(rows[i].info) end
    return out
end

------------------------------------------------------------------------------
-- Texts of one instrument

defineTextGetter("getStartTradeDate", "pq_ref_bond", "start_trade_date")
defineTextGetter("getIssueId", "pq_ref_bond", "issue_id")
defineTextGetter("getIssueName", "pq_ref_bond", "issue_name")
defineTextGetter("getIssueIdFromWind", "pq_ref_bond", "issuer_id")
defineTextGetter("getCompanyCredit", "pq_ref_rating", "company_credit")
defineTextGetter("getBondCredit", "pq_ref_rating", "bond_credit")
defineTextGetter("getPreCompanyCredit", "pq_ref_rating", "pre_company_credit")
defineTextGetter("getPreBondCredit", "pq_ref_rating", "pre_bond_credit")

-- The manager id of a manager type (an integer, such as 3056).
function getMangerId(market, code, managerType)
    checkText(market, "market")
    checkText(code, "code")
    managerType = checkInteger(managerType, "manager type")
    local rows = pqdb.query(pqdb.last(), "SELECT manager_id FROM pq_ref_fund_manager WHERE market = ? AND code = ? "
        .. "AND manager_type = ?", market, code, managerType)
    return textAnswer(rows[1] and rows[1].manager_id)
end

------------------------------------------------------------------------------
-- Batches of text getters: the texts of many codes of one market in one
-- call, for a caller that tests many instruments at once. `codes` holds
-- `count` codes, each followed by a NUL byte; the answer is a list of
-- `count` texts in the order of the codes, each the text that the single
-- getter answers for its code. The codes are read a chunk at a time.

local BATCH_CHUNK = 200

-- The codes of a batch as a list.
local function batchCodes(count, codes)
    count = checkInteger(count, "count")
    checkText(codes, "codes")
    local list, pos = {}, 1
    while pos <= #codes do
        local stop = codes:find("\0", pos, true)
        if not stop then error("codes must end each code with a NUL byte", 0) end
        list[#list + 1] = codes:sub(pos, stop - 1)
        pos = stop + 1
    end
    if #list ~= count then error("codes must hold " .. count .. " codes", 0) end
    return list
end

-- The value of `column` (nil for no row or NULL) of each code of the list
-- found in the table, by code; `extra`, when given, a further column and
-- its value that the rows must match.
local function valuesByCode(tableName, column, market, list, extra, extraValue)
    local byCode = {}
    local head = "SELECT code, " .. column .. " FROM " .. tableName .. " WHERE market = ? AND "
    if extra then head = head .. extra .. " = ? AND " end
    for first = 1, #list, BATCH_CHUNK do
        local last = math.min(first + BATCH_CHUNK - 1, #list)
        local marks, args = {}, { market }
        if extra then args[2] = extraValue end
        for i = first, last do
            marks[#marks + 1] = "?"
            args[#args + 1] = list[i]
        end
        local rows = pqdb.query(pqdb.last(), head .. "code IN (" .. table.concat(marks, ", ") .. ")",
            pqdb.unpack(args, 1, #args))
        for i = 1, #rows do byCode[rows[i].code] = rows[i].v end
    end
    return byCode
end

local function textAnswers(list, byCode)
    local out = pqdb.newStringVector()
    for i = 1, #list do out:push_back(textAnswer(byCode[list[i]])) end
    return out
end

local function defineTextBatch(name, tableName, column)
    _G[name] = function(market, count, codes)
        checkText(market, "market")
        local list = batchCodes(count, codes)
        return textAnswers(list, valuesByCode(tableName, pqdb.nullable(column, "v"), market, list))
    end
end

defineTextBatch("getCompanyCredits", "pq_ref_rating", "company_credit")
defineTextBatch("getBondCredits", "pq_ref_rating", "bond_credit")

-- getMangerId of many codes of one manager type.
function getMangerIds(market, managerType, count, codes)
    checkText(market, "market")
    managerType = checkInteger(managerType, "manager type")
    local list = batchCodes(count, codes)
    return textAnswers(list, valuesByCode("pq_ref_fund_manager", "manager_id AS v", market, list, "manager_type",
        managerType))
end

------------------------------------------------------------------------------
-- Record tables

local FUND_PLAN_KEYS = { "ExchangeID", "InstrumentID", "InstrumentName", "PlanKind", "PlanSubKind", "KindCode",
    "SubKindCode" }
local ISSUER_KEYS = { "IssuerID", "IssuerName", "ReportDate", "NetProfit", "DebtRatio" }
local ISSUANCE_KEYS = { "MarketType", "SecuCode", "SecuName", "IssueDate" }
local IBANK_BOND_KEYS = { "ExchangeID", "InstrumentID", "InstrumentName", "PreClose", "PriceTick", "VolumeMultiple",
    "OpenDate", "ExpireDate" }

-- {"data":[...]} of records (Lua tables) written with their keys.
local function dataText(records, keys)
    local parts = {}
    for i = 1, #records do parts[i] = pqdb.jsonObject(records[i], keys) end
    return '{"data":[' .. table.concat(parts, ",") .. ']}'
end

-- The host's list of BSON objects of the records.
local function bsonList(records, keys)
    if type(BsonVector) == "nil" or type(bsonFromJson) == "nil" then
        error("the host has not registered BsonVector", 0)
    end
    local out = BsonVector()
    for i = 1, #records do out:push_back(bsonFromJson(pqdb.jsonObject(records[i], keys))) end
    return out
end

local function checkDay(day)
    checkText(day, "trading day")
    if not day:match("^%d%d%d%d%d%d%d%d$") then error("trading day must be yyyymmdd", 0) end
    return day
end

local function fundPlans(param)
    local rows = pqdb.query(pqdb.open(param), "SELECT market, code, name, plan_kind, plan_sub_kind, kind_code, "
        .. "sub_kind_code FROM pq_ref_fund_plan ORDER BY market, code")
    local records = {}
    for i = 1, #rows do
        local r = rows[i]
        records[i] = {
            ExchangeID = r.market, InstrumentID = r.code, InstrumentName = r.name, PlanKind = r.plan_kind,
            PlanSubKind = r.plan_sub_kind, KindCode = r.kind_code, SubKindCode = r.sub_kind_code,
        }
    end
    return records
end

function queryOTCFundPlanInfo(param) return dataText(fundPlans(param), FUND_PLAN_KEYS) end

function queryOTCFundPlanInfoBson(param) return bsonList(fundPlans(param), FUND_PLAN_KEYS) end

-- Issuer reports, newest first within each issuer.
function queryBondIssuerInfos(param)
    local rows = pqdb.query(pqdb.open(param), "SELECT issuer_id, issuer_name, report_date, net_profit, debt_ratio "
        .. "FROM pq_ref_bond_issuer ORDER BY issuer_id, report_date DESC")
    local records = {}
    for i = 1, #rows do
        local r = rows[i]
        records[i] = {
            IssuerID = r.issuer_id, IssuerName = r.issuer_name, ReportDate = r.report_date,
            NetProfit = tonumber(r.net_profit) or 0, DebtRatio = tonumber(r.debt_ratio) or 0,
        }
    end
    return dataText(records, ISSUER_KEYS)
end

-- The issuance records issued on the trading day or later.
function queryOffIPOIssuanceinfo(param, day)
    local db = pqdb.open(param)
    day = checkDay(day)
    local rows = pqdb.query(db, "SELECT market_type, secu_code, secu_name, issue_date FROM pq_ref_issuance WHERE "
        .. "issue_date >= ? ORDER BY issue_date, market_type, secu_code", day)
    local records = {}
    for i = 1, #rows do
        local r = rows[i]
        records[i] = { MarketType = r.market_type, SecuCode = r.secu_code, SecuName = r.secu_name,
            IssueDate = r.issue_date }
    end
    return dataText(records, ISSUANCE_KEYS)
end

-- The extra 8-byte values are read as decimal texts (the SQLite driver hands
-- integer columns over as 32-bit values, and a double would lose digits) and
-- written into the JSON text as they stand.
function queryIBankExtraInfos(param)
    local rows = pqdb.query(pqdb.open(param), "SELECT bond_code, bond_name, CAST(extra_value AS CHAR) AS extra_value "
        .. "FROM pq_ref_ibank_extra ORDER BY bond_code")
    local parts = {}
    for i = 1, #rows do
        local r = rows[i]
        local extra = pqdb.integerText(r.extra_value)
        if not extra then error("the extra value of " .. pqdb.argument(r.bond_code) .. " is not an integer", 0) end
        parts[i] = '{"BondCode":' .. pqdb.jsonValue(r.bond_code) .. ',"BondName":' .. pqdb.jsonValue(r.bond_name)
            .. ',"ExtraValue":' .. extra .. "}"
    end
    return '{"data":[' .. table.concat(parts, ",") .. ']}'
end

-- The interbank bonds listed on the trading day.
local function ibankBonds(param, day)
    local db = pqdb.open(param)
    day = checkDay(day)
    local rows = pqdb.query(db, "SELECT code, name, list_date, maturity_date, pre_close, price_tick, volume_multiple "
        .. "FROM pq_ref_ibank_bond WHERE list_date <= ? AND maturity_date >= ? ORDER BY code", day, day)
    local records = {}
    for i = 1, #rows do
        local r = rows[i]
        records[i] = {
            ExchangeID = "BANK", InstrumentID = r.code, InstrumentName = r.name,
            PreClose = tonumber(r.pre_close) or 0, PriceTick = tonumber(r.price_tick) or 0,
            VolumeMultiple = tonumber(r.volume_multiple) or 1, OpenDate = r.list_date, ExpireDate = r.maturity_date,
        }
    end
    return records
end

function queryBondInfoDetail(param, day) return dataText(ibankBonds(param, day), IBANK_BOND_KEYS) end

function queryBondInfoDetailBson(param, day) return bsonList(ibankBonds(param, day), IBANK_BOND_KEYS) end

------------------------------------------------------------------------------
-- Bond valuation write-back

-- Stores {"bondInfo":[{Market, Code, Date, Valuation, Duration, Convexity}, ...]}
-- in the table the catalogue reads its valuations from (pq_bond_valuation,
-- ../../sql/bondinfo.sql): the row of the bond and date is replaced, the
-- host's valuation becoming its first source and the other two sources
-- cleared, so that the next read gives the valuation the host wrote. An
-- empty element (a record the host did not have) is skipped; a value that is
-- missing or null is stored as no value (NULL), one that is not a finite
-- number (a text, 1e400) is refused (pqdb.optionalNumber). True when
-- stored; a malformed list stores nothing.
function updateBondValuationData(json)
    local db = pqdb.last()
    local doc = pqdb.decodeObject(json, "bond valuation list")
    if not pqdb.isList(doc.bondInfo) then error("bond valuation list has no bondInfo array", 0) end
    local items = doc.bondInfo
    pqdb.transaction(db, function()
        local delete = pqdb.prepare(db, "DELETE FROM pq_bond_valuation WHERE market = ? AND code = ? AND "
            .. "valuation_date = ?")
        local insert = pqdb.inserter(db, "pq_bond_valuation", { "market", "code", "valuation_date",
            "valuation_first", "duration", "convexity" })
        local ok, err = pcall(function()
            for i = 1, #items do
                local item = items[i]
                if type(item) ~= "table" then error("bond valuation " .. i .. " is not an object", 0) end
                if next(item) ~= nil then
                    if type(item.Market) ~= "string" or type(item.Code) ~= "string" or type(item.Date) ~= "string" then
                        error("bond valuation " .. i .. " has no market, code or date", 0)
                    end
                    local what = "bond valuation " .. i .. ", "
                    local valuation = pqdb.optionalNumber(item.Valuation, what .. "Valuation")
                    local duration = pqdb.optionalNumber(item.Duration, what .. "Duration")
                    local convexity = pqdb.optionalNumber(item.Convexity, what .. "Convexity")
                    delete.run(item.Market, item.Code, item.Date)
                    insert.run(item.Market, item.Code, item.Date, valuation, duration, convexity)
                end
            end
        end)
        delete.close()
        insert.close()
        if not ok then error(err, 0) end
    end)
    return true
end
