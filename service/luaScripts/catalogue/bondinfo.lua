-- The catalogue's bond reference data (see ../../sql/bondinfo.sql): the
-- information items of each bond (pq_bond_info, text pairs in item order)
-- and the bond valuations (pq_bond_valuation).
--
-- The items are served from memory: queryBondInfo loads the bonds it is
-- asked for; while the host has set the global g_bAutoUpdateBond to true,
-- getBondInfo also loads a bond it has not loaded yet from the database
-- opened last.
--
-- Run as a module of the catalogue's script: local pqdb = ...

local pqdb = ...

-- bondItems["<market>_<code>"] = { { key, value }, ... }
local bondItems = {}

local ITEM_SQL = "SELECT market, code, item_key, item_value FROM pq_bond_info"

local function bondKey(market, code)
    return market .. "_" .. code
end

-- Adds the rows (ordered by market, code and item number) to the store,
-- replacing what it held for their bonds.
local function storeItems(rows)
    local replaced = {}
    for i = 1, #rows do
        local row = rows[i]
        local key = bondKey(row.market, row.code)
        if not replaced[key] then
            bondItems[key] = {}
            replaced[key] = true
        end
        local items = bondItems[key]
        items[#items + 1] = { row.item_key, row.item_value }
    end
end

-- Reads one bond's items and replaces what the store held for it (a bond
-- without rows is dropped); a failed query leaves the store as it was.
local function loadBond(db, market, code)
    local rows = pqdb.query(db, ITEM_SQL .. " WHERE market = ? AND code = ? ORDER BY item_no", market, code)
    bondItems[bondKey(market, code)] = nil
    storeItems(rows)
end

-- Loads the information items of the bonds that `json` names into memory:
-- a JSON array of [market, code] pairs; an empty array (or the empty text)
-- loads every bond of the table. Raises, changing nothing, on a text of
-- another form; a failed query keeps what was loaded before.
function queryBondInfo(param, json)
    local bonds = {}
    if json ~= nil and json ~= "" then
        if type(json) ~= "string" then error("bond list is not a text", 0) end
        bonds = pqdb.decodeArray(json, "bond list")
        for i = 1, #bonds do
            local bond = bonds[i]
            if not pqdb.isList(bond) or #bond ~= 2 or type(bond[1]) ~= "string" or type(bond[2]) ~= "string" then
                error("bond " .. i .. " of the bond list is not a [market, code] pair", 0)
            end
        end
    end
    local db = pqdb.open(param)
    if #bonds == 0 then
        local rows = pqdb.query(db, ITEM_SQL .. " ORDER BY market, code, item_no")
        bondItems = {}
        storeItems(rows)
        return
    end
    for i = 1, #bonds do loadBond(db, bonds[i][1], bonds[i][2]) end
end

-- The information items of one bond: {"content":[[key, value], ...]}; the
-- empty text when nothing is known of the bond.
function getBondInfo(market, code)
    local key = bondKey(market, code)
    local items = bondItems[key]
    if items == nil and g_bAutoUpdateBond == true then
        loadBond(pqdb.last(), market, code)
        items = bondItems[key]
    end
    if items == nil then return "" end
    local parts = {}
    for i = 1, #items do
        parts[i] = "[" .. pqdb.jsonValue(items[i][1]) .. "," .. pqdb.jsonValue(items[i][2]) .. "]"
    end
    return '{"content":[' .. table.concat(parts, ",") .. "]}"
end

-- A number column's value, nil for NULL (read with pqdb.nullable) and for
-- a value JSON cannot hold (an infinite or NaN value an older SQLite file
-- may keep): no value, never a number the host's JSON reader refuses.
local function number(value)
    if value == nil then return nil end
    local n = tonumber(value)
    if not pqdb.isFinite(n) then return nil end
    return n
end

local function nullable(column) return pqdb.nullable(column, column) end

local VALUATION_KEYS = { "Market", "Code", "Date", "ValuationFirst", "ValuationSecond", "ValuationFallback",
    "Duration", "Convexity" }

-- Every bond valuation as a BsonVector of objects {"Market", "Code", "Date",
-- "ValuationFirst", "ValuationSecond", "ValuationFallback", "Duration",
-- "Convexity"}, by market, code and date; a value the table does not hold
-- (NULL) is left out of its object.
function queryBondValuationDatasBson(param)
    if type(BsonVector) == "nil" or type(bsonFromJson) == "nil" then
        error("the host has not registered BsonVector", 0)
    end
    local db = pqdb.open(param)
    local rows = pqdb.query(db, "SELECT market, code, valuation_date, " .. nullable("valuation_first") .. ", "
        .. nullable("valuation_second") .. ", " .. nullable("valuation_fallback") .. ", " .. nullable("duration")
        .. ", " .. nullable("convexity") .. " FROM pq_bond_valuation ORDER BY market, code, valuation_date")
    local out = BsonVector()
    for i = 1, #rows do
        local row = rows[i]
        local record = {
            Market = row.market,
            Code = row.code,
            Date = row.valuation_date,
            ValuationFirst = number(row.valuation_first),
            ValuationSecond = number(row.valuation_second),
            ValuationFallback = number(row.valuation_fallback),
            Duration = number(row.duration),
            Convexity = number(row.convexity),
        }
        out:push_back(bsonFromJson(pqdb.jsonObject(record, VALUATION_KEYS)))
    end
    return out
end
