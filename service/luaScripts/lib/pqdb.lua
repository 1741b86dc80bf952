-- Shared code of the service scripts: opening the database that the
-- parameter text names, running prepared statements, and JSON helpers.
--
-- Both service scripts load this file with a path relative to the working
-- folder ("../luaScripts/lib/pqdb.lua") and keep the table it returns:
--   local pqdb = dofile("../luaScripts/lib/pqdb.lua")
--
-- The parameter text is the JSON object that the host's database settings
-- give: {"driver":..,"host":..,"port":..,"user":..,"password":..,"database":..}.
-- "SQLite3" opens the file `database` (the embedded default); "MySQL" opens
-- `database` on the server `host`:`port` as `user`.
--
-- Every value that comes from outside reaches SQL as a bound parameter of a
-- prepared statement. No error text of this file holds the password.
--
-- Both backends give the same answers: a column that may be NULL is read
-- with M.nullable; ids and counts go through M.toInteger, 64-bit values
-- through M.integerText; every write of a row goes through M.inserter,
-- which refuses what one backend would store and the other not; every list
-- a writer replaces a table with is read by M.decodeArray (M.decodeRows).
-- An SQLite file is opened only when it exists (M.createSqlite makes one);
-- a server database must compare texts byte for byte.
--
-- Written in the Lua that 5.1 and 5.2 share.

local M = {}

M.unpack = table.unpack or unpack

-- The folder of the SQL files, relative to the working folder.
M.sqlFolder = "../sql/"

-- The schema version that schema.sql writes.
M.schemaVersion = "1"

-- Further parts of the schema, each in sql/<part>.sql with its sample rows in
-- sql/<part>_data.sql, applied in this order once per database (a part's
-- meta key "schema_<part>" records that it was applied). A part whose file
-- does not exist is skipped.
M.schemaParts = { "futures", "wind", "bondinfo", "grouping", "conditional", "custom", "industry",
    "writers", "reference" }

-- Script modules of the two service scripts: luaScripts/<folder>/<name>.lua,
-- run in this order by M.loadModules; a module whose file does not exist is
-- skipped. Each module receives pqdb as its argument (local pqdb = ...).
M.catalogueModules = { "futures", "wind", "bondinfo", "grouping", "conditional", "custom", "industry",
    "writers" }
M.categoryModules = { "reference" }

-- require, retried with Debian's module folders for this Lua version when the
-- package paths of the process do not name them (LUA_PATH set without ";;").
local function requireModule(name)
    local ok, module = pcall(require, name)
    if ok then return module end
    local version = (_VERSION or "Lua 5.2"):match("(%d+%.%d+)") or "5.2"
    package.path = package.path .. ";/usr/share/lua/" .. version .. "/?.lua;/usr/share/lua/" .. version
        .. "/?/init.lua;/usr/local/share/lua/" .. version .. "/?.lua"
    package.cpath = package.cpath .. ";/usr/lib/x86_64-linux-gnu/lua/" .. version .. "/?.so;/usr/lib/lua/"
        .. version .. "/?.so;/usr/local/lib/lua/" .. version .. "/?.so"
    ok, module = pcall(require, name)
    if ok then return module end
    error("cannot load the Lua module '" .. name .. "': " .. tostring(module), 0)
end

local DBI = requireModule("DBI")
local cjson = requireModule("cjson")
M.cjson = cjson

-- The decoder of every text from outside: an instance of its own (the
-- settings of the shared module stay as the process set them) that refuses
-- what JSON does not hold (NaN, Infinity, hexadecimal numbers).
local decoder = cjson.new and cjson.new() or cjson
if decoder.decode_invalid_numbers then decoder.decode_invalid_numbers(false) end

------------------------------------------------------------------------------
-- JSON

-- lua-cjson decodes "{}" and "[]" alike to an empty table. An empty
-- object of the text is therefore decoded as a one-key object and marked
-- after decoding with this metatable, so that M.isList tells it from an
-- empty list.
local EMPTY_OBJECT = {}
local EMPTY_MARK = "\0pqdb empty object"
local EMPTY_MARK_JSON = '{"\\u0000pqdb empty object":0}'

-- The text with each empty object outside strings replaced by the marked
-- one-key object; nil when it holds none.
local function markEmptyObjects(text)
    if not text:find("{", 1, true) or not text:find("{[ \t\r\n]*}") then return nil end
    local parts, pos, last, found = {}, 1, 1, false
    while true do
        local i = text:find('["{]', pos)
        if not i then break end
        if text:byte(i) == 34 then
            local j = i + 1
            while true do
                local k = text:find('["\\]', j)
                if not k then return nil end
                if text:byte(k) == 92 then
                    j = k + 2
                else
                    j = k + 1
                    break
                end
            end
            pos = j
        else
            local after = text:match("^{[ \t\r\n]*}()", i)
            if after then
                parts[#parts + 1] = text:sub(last, i - 1)
                parts[#parts + 1] = EMPTY_MARK_JSON
                last, found = after, true
                pos = after
            else
                pos = i + 1
            end
        end
    end
    if not found then return nil end
    parts[#parts + 1] = text:sub(last)
    return table.concat(parts)
end

local function unmarkEmptyObjects(value)
    if type(value) ~= "table" then return end
    if value[EMPTY_MARK] ~= nil then
        value[EMPTY_MARK] = nil
        setmetatable(value, EMPTY_OBJECT)
        return
    end
    for _, v in pairs(value) do unmarkEmptyObjects(v) end
end

-- Decodes a JSON text; raises `what` .. " is not valid JSON" on failure
-- (NaN, Infinity and hexadecimal numbers included). An empty object is
-- never taken for an empty list (M.isList).
function M.decode(text, what)
    if type(text) ~= "string" then error(what .. " is not a text", 0) end
    local marked = markEmptyObjects(text)
    local ok, value = pcall(decoder.decode, marked or text)
    if not ok then error(what .. " is not valid JSON", 0) end
    if marked then unmarkEmptyObjects(value) end
    return value
end

-- True when the decoded table `t` holds no other keys than 1..#t and was
-- not an empty JSON object.
local function onlyArrayKeys(t)
    if getmetatable(t) == EMPTY_OBJECT then return false end
    local n = 0
    for _ in pairs(t) do n = n + 1 end
    return n == #t
end

-- The list of a JSON array text. A JSON object decodes to a Lua table too
-- (one without keys looks like an empty list), so the text must open with
-- "[" and the table hold no other keys than 1..n. Raises `what` .. " is not
-- a JSON array" otherwise. Every list a writer replaces a table with is
-- read here: a text of another shape changes nothing.
function M.decodeArray(text, what)
    local list = M.decode(text, what)
    if type(list) ~= "table" or not text:match("^%s*%[") or not onlyArrayKeys(list) then
        error(what .. " is not a JSON array", 0)
    end
    return list
end

-- The table of a JSON object text ("{...}"); raises `what` .. " is not a
-- JSON object" for an array or any other value.
function M.decodeObject(text, what)
    local object = M.decode(text, what)
    if type(object) ~= "table" or not text:match("^%s*{") then error(what .. " is not a JSON object", 0) end
    return object
end

-- True when a decoded JSON value is a list (a table with only the keys 1..n,
-- not an empty JSON object).
function M.isList(value)
    return type(value) == "table" and onlyArrayKeys(value)
end

-- The list of a JSON array text whose elements are arrays of `width` texts
-- (of `width` to `maxWidth` texts when `maxWidth` is given). Raises naming
-- `what` when the text is not of that form.
--
-- A decoded JSON array is a table of the keys 1..n alone and a decoded JSON
-- object one of text keys alone (its numeric-looking keys stay texts), so
-- `#row` of an object is 0: for a width of at least one, the length test
-- refuses every object, and the key walk of M.isList is needed only for a
-- width of 0.
local rowCheckers = {}

-- The first element of `list` that is not an array of exactly `width` texts
-- (nil when none): the test of M.decodeRows written out for one width,
-- made once per width.
--
-- A list of good rows, the common case, is passed by a quicker walk first:
-- each value is compared with "" (true for every text, an error for any
-- other value a decoded list holds: a decoded table has no metatable of
-- order and no other kind has one), which costs no function call per value
-- as type() does. A string element has no row[1] (nil, which fails the
-- comparison). When the walk fails, for whatever reason, the exact walk
-- names the first bad element.
local function rowChecker(width)
    local checker = rowCheckers[width]
    if checker then return checker end
    local tests, orders = {}, {}
    for j = 1, width do
        tests[j] = "type(row[" .. j .. ']) ~= "string"'
        orders[j] = "row[" .. j .. "] >= e"
    end
    local source = "local type, pcall = ...\n"
        .. "local function exact(list)\nfor i = 1, #list do\nlocal row = list[i]\n"
        .. 'if type(row) ~= "table" or #row ~= ' .. width .. " or " .. table.concat(tests, " or ")
        .. " then return i end\nend\nend\n"
        .. "local function quick(list)\nlocal e = \"\"\nfor i = 1, #list do\nlocal row = list[i]\n"
        .. "if #row ~= " .. width .. " or not (" .. table.concat(orders, " and ") .. ") then return false end\n"
        .. "end\nreturn true\nend\n"
        .. "return function(list)\nlocal ok, good = pcall(quick, list)\n"
        .. "if ok and good then return nil end\nreturn exact(list)\nend\n"
    checker = assert((loadstring or load)(source, "=rows"))(type, pcall)
    rowCheckers[width] = checker
    return checker
end

function M.decodeRows(text, what, width, maxWidth)
    local list = M.decodeArray(text, what)
    maxWidth = maxWidth or width
    local bad = nil
    if width >= 1 and maxWidth == width then
        bad = rowChecker(width)(list)
    else
        local walkKeys = width < 1
        local type = type
        for i = 1, #list do
            local row = list[i]
            local ok = type(row) == "table"
            if ok then
                local n = #row
                ok = n >= width and n <= maxWidth and (not walkKeys or M.isList(row))
                if ok then
                    for j = 1, n do
                        if type(row[j]) ~= "string" then
                            ok = false
                            break
                        end
                    end
                end
            end
            if not ok then
                bad = i
                break
            end
        end
    end
    if bad then
        local count = tostring(width)
        if maxWidth ~= width then count = width .. " to " .. maxWidth end
        error(what .. ", element " .. bad .. " is not an array of " .. count .. " texts", 0)
    end
    return list
end

-- True for a number that JSON can hold (not NaN, not infinite).
function M.isFinite(value)
    return type(value) == "number" and value == value and value > -math.huge and value < math.huge
end

-- JSON text of a Lua string or number; raises for a number JSON cannot
-- hold (NaN, infinite).
function M.jsonValue(value)
    if type(value) == "number" then
        if not M.isFinite(value) then error("the number " .. tostring(value) .. " has no JSON form", 0) end
        if value == math.floor(value) and value > -1e15 and value < 1e15 then
            return string.format("%d", value)
        end
        return string.format("%.17g", value)
    end
    return cjson.encode(tostring(value))
end

-- JSON array of the values of a Lua list (strings and numbers), "[]" when
-- the list is empty (cjson would write an empty table as an object).
function M.jsonArray(list)
    local parts = {}
    for i = 1, #list do parts[i] = M.jsonValue(list[i]) end
    return "[" .. table.concat(parts, ",") .. "]"
end

-- JSON object of a Lua table whose keys are texts and whose values are
-- strings or numbers, keys in the order given by `keys`.
function M.jsonObject(record, keys)
    local parts = {}
    for i = 1, #keys do
        local k = keys[i]
        if record[k] ~= nil then parts[#parts + 1] = cjson.encode(k) .. ":" .. M.jsonValue(record[k]) end
    end
    return "{" .. table.concat(parts, ",") .. "}"
end

------------------------------------------------------------------------------
-- Arguments: integers, texts, and how an error names them

-- An argument as an error text may show it: in quotes when it is a number
-- or a short plain text (at most 32 bytes, no double quotes, braces,
-- backslashes or control characters); otherwise only its kind and size. The
-- database parameter (a JSON object text) given in the wrong place is never
-- shown.
function M.argument(value)
    if type(value) == "number" then
        if not M.isFinite(value) then return "'" .. tostring(value) .. "'" end
        return "'" .. M.jsonValue(value) .. "'"
    end
    if type(value) == "string" then
        if #value <= 32 and not value:find('[%c"{}\\]') then return "'" .. value .. "'" end
        return "(a text of " .. #value .. " bytes)"
    end
    return "(a " .. type(value) .. ")"
end

-- Ids and counts are the plug-in's 32-bit signed integers.
M.INTEGER_MIN = -2147483648
M.INTEGER_MAX = 2147483647

-- The one reader of ids and counts: the number of a Lua number that is a
-- whole number, or of a decimal text (blanks around it and a sign allowed;
-- no hexadecimal, exponent or fraction), when it lies in the 32-bit signed
-- range; nil for anything else, with the reason as a second result
-- ("is not an integer" or "is outside the 32-bit integer range").
local NOT_INTEGER = "is not an integer"
local OUT_OF_RANGE = "is outside the 32-bit integer range"
function M.toInteger(value)
    local n
    if type(value) == "number" then
        if not M.isFinite(value) or value ~= math.floor(value) then return nil, NOT_INTEGER end
        n = value
    elseif type(value) == "string" then
        local sign, digits = value:match("^%s*([-+]?)(%d+)%s*$")
        if not digits then return nil, NOT_INTEGER end
        digits = digits:match("^0*(%d-)$")
        if digits == "" then return 0 end
        if #digits > 10 then return nil, OUT_OF_RANGE end
        n = tonumber(digits)
        if sign == "-" then n = -n end
    else
        return nil, NOT_INTEGER
    end
    if n < M.INTEGER_MIN or n > M.INTEGER_MAX then return nil, OUT_OF_RANGE end
    return n
end

-- The integer of an id or count (M.toInteger); raises
-- "<what> '<value>' is not an integer" or "... is outside the 32-bit
-- integer range" otherwise.
function M.readInteger(value, what)
    local n, why = M.toInteger(value)
    if n == nil then error(what .. " " .. M.argument(value) .. " " .. why, 0) end
    return n
end

-- The ids of a JSON array text of ids, read as M.toInteger reads them from
-- the text itself: each element a decimal number token (no exponent,
-- fraction or hexadecimal: lua-cjson would have read them through a double)
-- in the 32-bit range. Raises `what` .. " is not a JSON array" for another
-- shape and "element <i> of " .. `what` .. " <reason>" for an element that is
-- not such an id.
function M.decodeIdList(text, what)
    local list = M.decodeArray(text, what)
    local inner = text:match("^%s*%[(.*)%]%s*$") or ""
    local i = 0
    for token in (inner .. ","):gmatch("([^,]*),") do
        if #list == 0 then break end
        i = i + 1
        local n, why = nil, NOT_INTEGER
        local digits = token:match("^%s*(-?%d+)%s*$")
        if digits then n, why = M.toInteger(digits) end
        if type(list[i]) ~= "number" then n, why = nil, NOT_INTEGER end
        if n == nil then error("element " .. i .. " of " .. what .. " " .. why, 0) end
        list[i] = n
    end
    return list
end

-- A number that may be absent: nil for a missing value or JSON null (no
-- value), the number of a finite JSON number; raises "<what> is not a
-- finite number" for anything else (a text, NaN, an infinite number),
-- before anything is written.
function M.optionalNumber(value, what)
    if value == nil or value == cjson.null then return nil end
    if not M.isFinite(value) then error(what .. " is not a finite number", 0) end
    return value
end

-- The canonical decimal text of a signed 64-bit integer given as a decimal
-- text or an exact Lua number (no digit is lost: the value is never read
-- through a double); nil when it is not one.
function M.integerText(value)
    if type(value) == "number" then
        if not M.isFinite(value) or value ~= math.floor(value) or value < -9007199254740992
            or value > 9007199254740992 then
            return nil
        end
        return string.format("%.0f", value)
    end
    if type(value) ~= "string" then return nil end
    local sign, digits = value:match("^%s*([-+]?)(%d+)%s*$")
    if not digits then return nil end
    digits = digits:match("^0*(%d-)$")
    if digits == "" then return "0" end
    local limit = sign == "-" and "9223372036854775808" or "9223372036854775807"
    if #digits > #limit or (#digits == #limit and digits > limit) then return nil end
    if sign == "-" then return "-" .. digits end
    return digits
end

-- The well-formed UTF-8 sequences of more than one byte, by lead byte
-- (overlong forms, surrogates and values above U+10FFFF have none), the
-- three-byte forms of the common scripts first.
local UTF8_SEQUENCES = {
    "[\225-\236\238\239][\128-\191][\128-\191]",
    "[\194-\223][\128-\191]",
    "\224[\160-\191][\128-\191]",
    "\237[\128-\159][\128-\191]",
    "\240[\144-\191][\128-\191][\128-\191]",
    "[\241-\243][\128-\191][\128-\191][\128-\191]",
    "\244[\128-\143][\128-\191][\128-\191]",
}

-- The number of characters of a UTF-8 text, or nil when it is not well
-- formed UTF-8 (overlong forms, surrogates and values above U+10FFFF
-- included). The cost is per text, not per byte in Lua: a pure ASCII text
-- passes at once; otherwise each well-formed sequence is replaced by one
-- ASCII byte, a pattern at a time (a replacement can never join bytes into
-- a new sequence, as no pattern matches an ASCII byte), and the text is
-- UTF-8 exactly when no byte above 127 is left; what is left counts one
-- byte a character.
local gsub, find = string.gsub, string.find
local function utf8LengthOfHighText(text)
    for i = 1, #UTF8_SEQUENCES do
        text = gsub(text, UTF8_SEQUENCES[i], "_")
        if not find(text, "[\128-\255]") then return #text end
    end
    return nil
end

function M.utf8Length(text)
    if not find(text, "[\128-\255]") then return #text end
    return utf8LengthOfHighText(text)
end

-- Checks a text about to be written: a Lua string without NUL bytes, well
-- formed UTF-8, and (when `limit` is given) of at most `limit` characters.
-- Both backends would store such a text alike; raises naming `what`
-- otherwise, before anything is written. A pure ASCII text within its limit
-- costs one pattern test.
function M.checkText(value, what, limit)
    if type(value) ~= "string" then error(what .. " is not a text", 0) end
    if not find(value, "[%z\128-\255]") then
        if limit and #value > limit then error(what .. " is longer than " .. limit .. " characters", 0) end
        return value
    end
    if find(value, "\0", 1, true) then error(what .. " holds a NUL byte", 0) end
    local length = utf8LengthOfHighText(value)
    if not length then error(what .. " is not UTF-8 text", 0) end
    if limit and length > limit then error(what .. " is longer than " .. limit .. " characters", 0) end
    return value
end

-- True when every text that a JSON text decodes to is well-formed UTF-8
-- without NUL bytes, so that M.inserter may skip those tests on them (its
-- `utf8Texts`); false when some text may not be. The whole text is checked
-- at once: its bytes are well-formed UTF-8 (glibc's decoder behind
-- lua-iconv, converting to UTF-16, refuses overlong forms, surrogates,
-- values above U+10FFFF and truncated sequences, as M.utf8Length does; its
-- conversion to UTF-8 would pass values above U+10FFFF), it holds no NUL
-- byte and no \u0000 escape. The decoder's other escapes give well-formed
-- UTF-8: it refuses a lone surrogate escape and joins a pair into one
-- character. The text is converted in pieces that end after a comma (a
-- byte no multi-byte sequence holds), so that its copy stays small; the
-- writers check a list before they decode it, so that the pieces are
-- collected before the decoded list adds to the memory in use.
local iconv = requireModule("iconv")
local UTF8_PIECE = 65536

function M.jsonTextsAreUtf8(text)
    if type(text) ~= "string" then return false end
    if find(text, "\0", 1, true) or find(text, "\\u0000", 1, true) then return false end
    local ok, converter = pcall(iconv.new, "UTF-16LE", "UTF-8")
    if not ok or not converter then return false end
    local pos, n = 1, #text
    while pos <= n do
        local stop = find(text, ",", pos + UTF8_PIECE, true) or n
        local _, err = converter:iconv(text:sub(pos, stop))
        if err ~= nil then return false end
        pos = stop + 1
    end
    return true
end

------------------------------------------------------------------------------
-- The parameter text

local function field(conf, key, kind)
    local value = conf[key]
    if value == nil or value == cjson.null then return nil end
    if type(value) ~= kind then error("database parameter field '" .. key .. "' must be a " .. kind, 0) end
    return value
end

-- The settings of the parameter text as a table {driver, host, port, user,
-- password, database}.
function M.parseParam(param)
    if type(param) ~= "string" or param == "" then error("database parameter is empty", 0) end
    local conf = M.decode(param, "database parameter")
    if type(conf) ~= "table" then error("database parameter is not a JSON object", 0) end
    local settings = {
        driver = field(conf, "driver", "string") or "SQLite3",
        host = field(conf, "host", "string") or "",
        port = field(conf, "port", "number") or 0,
        user = field(conf, "user", "string") or "",
        password = field(conf, "password", "string") or "",
        database = field(conf, "database", "string") or "",
    }
    if settings.driver ~= "SQLite3" and settings.driver ~= "MySQL" then
        error("database driver '" .. settings.driver .. "' is neither SQLite3 nor MySQL", 0)
    end
    if settings.database == "" then error("database parameter names no database", 0) end
    return settings
end

-- "driver host:port/database" of the settings, for error texts (no user, no
-- password).
local function describe(settings)
    if settings.driver == "SQLite3" then return "SQLite3 " .. settings.database end
    return settings.driver .. " " .. settings.host .. ":" .. tostring(settings.port) .. "/" .. settings.database
end

------------------------------------------------------------------------------
-- Statements

-- The select-list entry of a column that may be NULL: the MySQL driver
-- hands a NULL number over as 0 and a NULL text as "", so the NULL-ness is
-- read in the query itself, as the extra column `alias`__null that M.query
-- turns back into a missing value (nil) and drops.
function M.nullable(expression, alias)
    return expression .. " AS " .. alias .. ", CASE WHEN " .. expression .. " IS NULL THEN 1 ELSE 0 END AS "
        .. alias .. "__null"
end

-- Applies the __null columns of M.nullable to a row.
local function applyNulls(row)
    local flags = nil
    for k in pairs(row) do
        if type(k) == "string" and k:sub(-6) == "__null" then
            flags = flags or {}
            flags[#flags + 1] = k
        end
    end
    if not flags then return row end
    for i = 1, #flags do
        local k = flags[i]
        if tonumber(row[k]) == 1 then row[k:sub(1, -7)] = nil end
        row[k] = nil
    end
    return row
end

-- Runs one statement with bound parameters and returns its rows as a list of
-- tables keyed by column name (columns of M.nullable that are NULL are nil).
-- Raises on failure.
function M.query(db, sql, ...)
    local st, err = db:prepare(sql)
    if not st then error("SQL prepare failed: " .. tostring(err), 0) end
    local ok, xerr = st:execute(...)
    if not ok then
        st:close()
        error("SQL execute failed: " .. tostring(xerr), 0)
    end
    local rows = {}
    for row in st:rows(true) do rows[#rows + 1] = applyNulls(row) end
    st:close()
    return rows
end

-- Runs one statement with bound parameters that returns no rows. Raises on
-- failure.
function M.exec(db, sql, ...)
    local st, err = db:prepare(sql)
    if not st then error("SQL prepare failed: " .. tostring(err), 0) end
    local ok, xerr = st:execute(...)
    st:close()
    if not ok then error("SQL execute failed: " .. tostring(xerr), 0) end
end

-- A prepared statement run many times (bulk writes); close it when done.
local function prepareStatement(db, sql)
    local st, err = db:prepare(sql)
    if not st then error("SQL prepare failed: " .. tostring(err), 0) end
    return st
end

function M.prepare(db, sql)
    local st = prepareStatement(db, sql)
    return {
        run = function(...)
            local ok, xerr = st:execute(...)
            if not ok then error("SQL execute failed: " .. tostring(xerr), 0) end
        end,
        close = function() st:close() end,
    }
end

-- The columns of a table as the writers check them, read from the declared
-- column types alike on both backends: { limit = characters } for a text
-- column (VARCHAR(n) and CHAR(n) hold n characters, TEXT 65535 bytes,
-- counted as characters here: a text of that many is refused either way),
-- { integer = true } for an INTEGER or INT column (the plug-in's 32-bit
-- ids and counts; BIGINT columns are not), {} for others. Kept per
-- connection.
local columnKindCache = setmetatable({}, { __mode = "k" })
local connectionDriver = setmetatable({}, { __mode = "k" })

local function columnKinds(db, tableName)
    local cache = columnKindCache[db]
    if not cache then
        cache = {}
        columnKindCache[db] = cache
    end
    if cache[tableName] then return cache[tableName] end
    local rows
    if connectionDriver[db] == "MySQL" then
        rows = M.query(db, "SELECT COLUMN_NAME AS name, COLUMN_TYPE AS type FROM information_schema.COLUMNS "
            .. "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?", tableName)
    else
        rows = M.query(db, "SELECT name, type FROM pragma_table_info(?)", tableName)
    end
    if #rows == 0 then error("table " .. tableName .. " does not exist", 0) end
    local kinds = {}
    for i = 1, #rows do
        local name, kind = tostring(rows[i].name), tostring(rows[i].type):lower()
        local n = kind:match("^%s*n?v?a?r?char%s*%(%s*(%d+)%s*%)")
        if n then
            kinds[name] = { limit = tonumber(n) }
        elseif kind:match("text") then
            kinds[name] = { limit = 65535 }
        elseif kind:match("^%s*int") then
            kinds[name] = { integer = true }
        else
            kinds[name] = {}
        end
    end
    cache[tableName] = kinds
    return kinds
end

-- The run and runRow of an inserter of `count` columns, made once per
-- inserter as Lua code with each column's test written out (checkAll's
-- tests of the same values in the same order, with check(i, value) called
-- where checkAll calls it) and the values in locals: no table, no loop and
-- no look-up of a column's limit per row. run with another number of values
-- than `count` is runAny. runTextRow is runRow for values known to be
-- texts: what a text meets in runRow's tests, without the type tests.
--
-- With `bst`, the INSERT of `rows` rows at once, a row that passes its
-- tests is kept, and every `rows` kept rows are written by one run of bst;
-- flush writes the kept rows one by one with st. A value that needs
-- check() (one that may be refused) and a run with another number of
-- values flush the kept rows first: every error rises as it would with st
-- alone, an earlier row's SQL error before a later row's refusal. Without
-- `bst`, each row is written at once and flush does nothing.
local loadText = loadstring or load
local function compileRunners(count, fastLimits, plain, check, st, runAny, bst, rows)
    local values, tests, textTests = {}, {}, {}
    for i = 1, count do
        local v = "v" .. i
        values[i] = v
        if not plain[i] or fastLimits[i] < 0 then
            textTests[i] = "check(" .. i .. ", " .. v .. ")"
        elseif fastLimits[i] == math.huge then
            textTests[i] = ""
        else
            textTests[i] = "if #" .. v .. " > " .. string.format("%d", fastLimits[i]) .. " then check(" .. i .. ", "
                .. v .. ") end"
        end
        if not plain[i] then
            tests[i] = "if type(" .. v .. ') ~= "number" or ' .. v .. " % 1 ~= 0 or " .. v .. " < MIN or " .. v
                .. " > MAX then check(" .. i .. ", " .. v .. ") end"
        elseif fastLimits[i] == math.huge then
            tests[i] = "if type(" .. v .. ') ~= "string" then check(' .. i .. ", " .. v .. ") end"
        else
            tests[i] = "if type(" .. v .. ') ~= "string" or #' .. v .. " > " .. string.format("%d", fastLimits[i])
                .. " then check(" .. i .. ", " .. v .. ") end"
        end
    end
    local list, body = table.concat(values, ", "), table.concat(tests, "\n")
    local rowValues = {}
    for i = 1, count do rowValues[i] = "row[" .. i .. "]" end
    local execute = "local ok, err = st:execute(" .. list .. ")\n"
        .. 'if not ok then error("SQL execute failed: " .. tostring(err), 0) end\n'
    local prelude = "local type, select, tostring, error, check, st, runAny, MIN, MAX, bst, unpackValues = ...\n"
    if bst then
        -- kept[1 .. n]: the values of the rows kept, row after row.
        local full = string.format("%d", rows * count)
        local slots = {}
        for i = 1, count do slots[i] = "kept[n + " .. i .. "]" end
        execute = table.concat(slots, ", ") .. " = " .. list .. "\n"
            .. "n = n + " .. count .. "\n"
            .. "if n == " .. full .. " then\n"
            .. "n = 0\n"
            .. "local ok, err = bst:execute(unpackValues(kept, 1, " .. full .. "))\n"
            .. 'if not ok then error("SQL execute failed: " .. tostring(err), 0) end\n'
            .. "end\n"
        prelude = prelude .. "local kept, n = {}, 0\n"
            .. "local function flush()\n"
            .. "local m = n\n"
            .. "n = 0\n"
            .. "for j = 0, m - 1, " .. count .. " do\n"
            .. "local ok, err = st:execute(unpackValues(kept, j + 1, j + " .. count .. "))\n"
            .. 'if not ok then error("SQL execute failed: " .. tostring(err), 0) end\n'
            .. "end\n"
            .. "end\n"
            .. "local refuse = check\n"
            .. "check = function(i, value)\n"
            .. "flush()\n"
            .. "return refuse(i, value)\n"
            .. "end\n"
            .. "local anyCount = runAny\n"
            .. "runAny = function(...)\nflush()\nreturn anyCount(...)\nend\n"
    else
        prelude = prelude .. "local function flush() end\n"
    end
    local source = prelude
        .. "local function run(...)\n"
        .. "if select(\"#\", ...) ~= " .. count .. " then return runAny(...) end\n"
        .. "local " .. list .. " = ...\n" .. body .. "\n" .. execute .. "end\n"
        .. "local function runRow(row)\n"
        .. "local " .. list .. " = " .. table.concat(rowValues, ", ") .. "\n" .. body .. "\n" .. execute .. "end\n"
        .. "local function runTextRow(row)\n"
        .. "local " .. list .. " = " .. table.concat(rowValues, ", ") .. "\n" .. table.concat(textTests, "\n") .. "\n"
        .. execute .. "end\n"
        .. "return run, runRow, runTextRow, flush\n"
    local chunk = assert(loadText(source, "=inserter"))
    return chunk(type, select, tostring, error, check, st, runAny, M.INTEGER_MIN, M.INTEGER_MAX, bst, M.unpack)
end

-- A prepared INSERT of the listed columns of a table, run many times; close
-- it when done. Every value is checked against its column before it is
-- written, so that both backends refuse alike what one of them would store:
-- a text (M.checkText: a NUL byte, text that is not UTF-8, a text longer
-- than its column), a number that JSON cannot hold (NaN, infinite), and in
-- an integer column anything but an integer of the 32-bit range. The names
-- of the columns for the error texts are made once, not per value.
-- `utf8Texts` true says that every text run is given is known to be UTF-8
-- without NUL bytes (M.jsonTextsAreUtf8 of the JSON text they were decoded
-- from): a text is then only measured against its column, and a text is
-- refused exactly as without it.
--
-- `batch` true asks that the rows be written several at a time, by one
-- multi-row INSERT (on SQLite; a server's error text names the row of its
-- statement, so there each row is written at once): each error rises as
-- it would without it, but the rows are written by flush() at the latest,
-- which the caller runs once its last row is given and before it commits.
-- Rows not flushed when the inserter is closed are dropped. For a caller
-- that gives up its transaction on any error: an SQL error of a row undoes
-- the rows written with it by the same statement.
local BATCH_ROWS = 64
local MAX_VARIABLES = 999  -- the fewest bound values per statement SQLite allows

function M.inserter(db, tableName, columns, utf8Texts, batch)
    local kinds = columnKinds(db, tableName)
    local count = #columns
    local names, limits, plain, marks = {}, {}, {}, {}
    for i = 1, count do
        local kind = kinds[columns[i]] or {}
        names[i] = tableName .. "." .. columns[i]
        limits[i] = kind.limit
        plain[i] = not kind.integer
        marks[i] = "?"
    end
    local st = prepareStatement(db, "INSERT INTO " .. tableName .. " (" .. table.concat(columns, ", ")
        .. ") VALUES (" .. table.concat(marks, ", ") .. ")")
    local type, find, huge = type, string.find, math.huge

    -- Raises when the value of column i is refused.
    local function check(i, value)
        local kind = type(value)
        if kind == "string" then
            local limit = limits[i]
            if find(value, "[%z\128-\255]") or (limit and #value > limit) then M.checkText(value, names[i], limit) end
            if not plain[i] then
                local n, why = M.toInteger(value)
                if n == nil then error(names[i] .. " " .. M.argument(value) .. " " .. why, 0) end
            end
        elseif kind == "number" then
            if not plain[i] then
                local n, why = M.toInteger(value)
                if n == nil then error(names[i] .. " " .. M.argument(value) .. " " .. why, 0) end
            elseif value ~= value or value == huge or value == -huge then
                error(names[i] .. " is not a finite number", 0)
            end
        end
    end

    -- What passes without check(): a text of a text column within its
    -- length, known to be UTF-8 without NUL bytes (fastLimits), and a whole
    -- number of the 32-bit range in an integer column (NaN and infinite
    -- numbers fail the test).
    local fastLimits = {}
    for i = 1, count do
        fastLimits[i] = (utf8Texts and plain[i]) and (limits[i] or huge) or -1
    end
    local MIN, MAX = M.INTEGER_MIN, M.INTEGER_MAX
    local function checkAll(values)
        for i = 1, count do
            local value = values[i]
            local kind = type(value)
            if kind == "string" then
                if #value > fastLimits[i] then check(i, value) end
            elseif kind ~= "number" or plain[i] or value % 1 ~= 0 or value < MIN or value > MAX then
                check(i, value)
            end
        end
    end
    local function runAny(...)
        checkAll({ ... })
        local ok, err = st:execute(...)
        if not ok then error("SQL execute failed: " .. tostring(err), 0) end
    end
    local run, runRow = runAny, function(values) runAny(M.unpack(values, 1, count)) end
    local runTextRow, flush = runRow, function() end
    local bst = nil
    if count > 0 then
        local rows = math.min(BATCH_ROWS, math.floor(MAX_VARIABLES / count))
        if batch and rows > 1 and connectionDriver[db] == "SQLite3" then
            local tuple = "(" .. table.concat(marks, ", ") .. ")"
            local tuples = {}
            for i = 1, rows do tuples[i] = tuple end
            local ok, err = pcall(prepareStatement, db, "INSERT INTO " .. tableName .. " ("
                .. table.concat(columns, ", ") .. ") VALUES " .. table.concat(tuples, ", "))
            if not ok then
                st:close()
                error(err, 0)
            end
            bst = err
        end
        run, runRow, runTextRow, flush = compileRunners(count, fastLimits, plain, check, st, runAny, bst, rows)
    end
    return {
        run = run,
        -- run with the values row[1] .. row[count] (a row of a decoded list).
        runRow = runRow,
        -- runRow of a row whose values row[1] .. row[count] are all texts (a
        -- row of M.decodeRows of this width): the same tests less the test
        -- of each value's type.
        runTextRow = runTextRow,
        -- Writes the rows kept by a batch inserter (see above).
        flush = flush,
        close = function()
            st:close()
            if bst then bst:close() end
        end,
    }
end

-- Inserts one row (M.inserter, run once).
function M.insert(db, tableName, columns, ...)
    local insert = M.inserter(db, tableName, columns)
    local ok, err = pcall(insert.run, ...)
    insert.close()
    if not ok then error(err, 0) end
end

-- Opens a write transaction that waits its turn. A transaction that reads
-- before its first write must hold the write lock from its start: on SQLite
-- two such transactions of a plain BEGIN deadlock, and one fails at once
-- with "database is locked" whatever the busy timeout. BEGIN IMMEDIATE takes
-- the write lock at once, waiting up to the busy timeout. On the server the
-- writers take the row lock of the schema version (SELECT ... FOR UPDATE)
-- first, so that they run one after another as on SQLite, waiting up to the
-- lock wait timeout of the connection, and never deadlock on each other's
-- row and gap locks.
local function beginWrite(db)
    if connectionDriver[db] == "MySQL" then
        M.exec(db, "START TRANSACTION")
        local ok, err = pcall(M.query, db, "SELECT meta_value FROM pq_meta WHERE meta_key = ? FOR UPDATE",
            "schema_version")
        if not ok then
            pcall(M.exec, db, "ROLLBACK")
            error(err, 0)
        end
    else
        M.exec(db, "BEGIN IMMEDIATE")
    end
end

-- Runs fn(db) in one write transaction (waiting its turn behind other
-- writers): committed when fn returns, rolled back (and the error raised
-- again) when it raises.
function M.transaction(db, fn)
    beginWrite(db)
    local ok, err = pcall(fn, db)
    if ok then
        local committed, cerr = pcall(M.exec, db, "COMMIT")
        if committed then return end
        err = "SQL commit failed: " .. tostring(cerr)
    end
    pcall(M.exec, db, "ROLLBACK")
    error(err, 0)
end

------------------------------------------------------------------------------
-- SQL files

-- The statements of an SQL text: split at semicolons outside quotes and
-- comments; comments dropped; empty statements skipped.
function M.splitSql(text)
    local statements, current = {}, {}
    local i, n = 1, #text
    local quote = nil
    while i <= n do
        local c = text:sub(i, i)
        if quote then
            current[#current + 1] = c
            if c == quote then
                if text:sub(i + 1, i + 1) == quote then
                    current[#current + 1] = quote
                    i = i + 1
                else
                    quote = nil
                end
            end
        elseif c == "'" or c == '"' then
            quote = c
            current[#current + 1] = c
        elseif c == "-" and text:sub(i + 1, i + 1) == "-" then
            local eol = text:find("\n", i, true)
            i = eol or n
        elseif c == ";" then
            local statement = table.concat(current):match("^%s*(.-)%s*$")
            if statement ~= "" then statements[#statements + 1] = statement end
            current = {}
        else
            current[#current + 1] = c
        end
        i = i + 1
    end
    local statement = table.concat(current):match("^%s*(.-)%s*$")
    if statement ~= "" then statements[#statements + 1] = statement end
    return statements
end

local function readFile(path)
    local f = io.open(path, "rb")
    if not f then return nil end
    local text = f:read("*a")
    f:close()
    return text
end

-- Runs the statements of an SQL file of the SQL folder; returns false when
-- the file does not exist (`required` false) and raises on any failure.
function M.runSqlFile(db, name, required)
    local path = M.sqlFolder .. name
    local text = readFile(path)
    if not text then
        if required then error("cannot read the SQL file " .. path, 0) end
        return false
    end
    local statements = M.splitSql(text)
    for i = 1, #statements do
        local ok, err = pcall(M.exec, db, statements[i])
        if not ok then error(path .. ", statement " .. i .. ": " .. tostring(err), 0) end
    end
    return true
end

------------------------------------------------------------------------------
-- Connections

-- The connection open now and the parameter text of the last M.open (kept
-- when its connection fails or is dropped, so that the functions without a
-- parameter reopen the same database).
local current = { param = nil, db = nil }

local function hasMeta(db, key)
    local ok, rows = pcall(M.query, db, "SELECT meta_value FROM pq_meta WHERE meta_key = ?", key)
    return ok and rows[1] ~= nil
end

local function missingParts(db)
    local missing = {}
    for i = 1, #M.schemaParts do
        local part = M.schemaParts[i]
        if readFile(M.sqlFolder .. part .. ".sql") and not hasMeta(db, "schema_" .. part) then
            missing[#missing + 1] = part
        end
    end
    return missing
end

-- Brings an SQLite database up to the schema of the SQL folder, in one
-- transaction: the base schema when it has none, then every part it lacks.
-- Sample rows are loaded only into the sample database (`withSample` when
-- it is made, its meta key "sample_rows" later): a part added to a database
-- of real rows brings its tables alone. The check is made again under the
-- write lock, so that two processes opening one new file create it once.
local function prepareSqlite(db, withSample)
    pcall(M.exec, db, "PRAGMA busy_timeout = 5000")
    if hasMeta(db, "schema_version") and #missingParts(db) == 0 then return end
    M.exec(db, "BEGIN IMMEDIATE")
    local ok, err = pcall(function()
        if not hasMeta(db, "schema_version") then
            M.runSqlFile(db, "schema.sql", true)
            if withSample then
                M.runSqlFile(db, "sample_data.sql", false)
                M.exec(db, "INSERT INTO pq_meta (meta_key, meta_value) VALUES (?, ?)", "sample_rows", "1")
            end
        end
        local sample = hasMeta(db, "sample_rows")
        local parts = missingParts(db)
        for i = 1, #parts do
            M.runSqlFile(db, parts[i] .. ".sql", true)
            if sample then M.runSqlFile(db, parts[i] .. "_data.sql", false) end
            M.exec(db, "INSERT INTO pq_meta (meta_key, meta_value) VALUES (?, ?)", "schema_" .. parts[i], "1")
        end
    end)
    if ok then ok, err = pcall(M.exec, db, "COMMIT") end
    if not ok then
        pcall(M.exec, db, "ROLLBACK")
        error(err, 0)
    end
end

local function fileExists(path)
    local f = io.open(path, "rb")
    if not f then return false end
    f:close()
    return true
end

-- A driver's error text with the password taken out (should a driver ever
-- repeat it).
local function withoutPassword(text, settings)
    text = tostring(text)
    local password = settings.password
    if password == nil or password == "" then return text end
    local parts, start = {}, 1
    while true do
        local i, j = text.find(text, password, start, true)
        if not i then break end
        parts[#parts + 1] = text:sub(start, i - 1) .. "***"
        start = j + 1
    end
    parts[#parts + 1] = text:sub(start)
    return table.concat(parts)
end

-- A server database must compare texts as SQLite does, byte for byte: a
-- binary collation without padding (MariaDB's utf8mb4_nopad_bin, MySQL 8's
-- utf8mb4_0900_bin). Under a collation that ignores case or trailing spaces
-- "sh" would find the rows of "SH" and "600000 " those of "600000". Both the
-- database's default (the collation of tables made later) and every text
-- column of the service's tables (pq_*) are checked: a database altered
-- after its tables were made keeps the old collation in them. A binary
-- column (CHARACTER SET binary, VARBINARY, BLOB) holds bytes: it compares
-- padded or not by type and its length counts bytes, so it is refused too.
-- The connection speaks utf8mb4 and waits as long for a row lock as SQLite
-- for its write lock.
local function isByteCollation(collation)
    return collation:match("nopad_bin$") or collation:match("_0900_bin$")
end

local function refuseCollation(settings, where, collation)
    error("the database " .. describe(settings) .. where .. " compares texts with the collation " .. collation
        .. ": create it with a binary collation without padding (utf8mb4_nopad_bin)", 0)
end

local function checkServerDatabase(db, settings)
    M.exec(db, "SET NAMES utf8mb4")
    pcall(M.exec, db, "SET SESSION innodb_lock_wait_timeout = 5")
    local rows = M.query(db, "SELECT @@collation_database AS collation")
    local collation = rows[1] and tostring(rows[1].collation) or ""
    if not isByteCollation(collation) then refuseCollation(settings, "", collation) end
    local columns = M.query(db, "SELECT TABLE_NAME AS t, COLUMN_NAME AS c, DATA_TYPE AS type, "
        .. M.nullable("COLLATION_NAME", "collation") .. " FROM information_schema.COLUMNS "
        .. "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME LIKE 'pq\\_%' AND DATA_TYPE IN ('char', 'varchar', "
        .. "'tinytext', 'text', 'mediumtext', 'longtext', 'enum', 'set', 'binary', 'varbinary', 'tinyblob', "
        .. "'blob', 'mediumblob', 'longblob') ORDER BY TABLE_NAME, ORDINAL_POSITION")
    for i = 1, #columns do
        local c = columns[i]
        local columnCollation = c.collation and tostring(c.collation) or "binary"
        if not isByteCollation(columnCollation) then
            refuseCollation(settings, " (column " .. tostring(c.t) .. "." .. tostring(c.c) .. ", "
                .. tostring(c.type) .. ")", columnCollation)
        end
    end
end

-- Opens the database of the settings. An SQLite file must exist (a
-- mistyped path is an error, not a new database) unless `create` asks for a
-- new one; a new or empty file gets the schema, and the sample rows too when
-- `create` is "sample".
local function connect(settings, create)
    local db, err
    if settings.driver == "SQLite3" then
        if settings.database ~= ":memory:" and not create and not fileExists(settings.database) then
            error("cannot open the database " .. describe(settings) .. ": the file does not exist", 0)
        end
        db, err = DBI.Connect("SQLite3", settings.database)
    else
        db, err = DBI.Connect("MySQL", settings.database, settings.user, settings.password, settings.host,
            settings.port)
    end
    if not db then
        error("cannot open the database " .. describe(settings) .. ": " .. withoutPassword(err, settings), 0)
    end
    connectionDriver[db] = settings.driver
    db:autocommit(true)
    if settings.driver == "MySQL" then
        local ok, cerr = pcall(checkServerDatabase, db, settings)
        if not ok then
            db:close()
            error(cerr, 0)
        end
    end
    if settings.driver == "SQLite3" then pcall(M.exec, db, "PRAGMA busy_timeout = 5000") end
    if settings.driver == "SQLite3" and not create and settings.database ~= ":memory:"
        and not hasMeta(db, "schema_version") then
        -- A file without the schema (one left by a creation that failed, or
        -- no database at all) is refused like a missing one.
        db:close()
        error("cannot open the database " .. describe(settings) .. ": the file holds no database of the service", 0)
    end
    if settings.driver == "SQLite3" then
        local ok, perr = pcall(prepareSqlite, db, create == "sample")
        if not ok then
            db:close()
            error("cannot prepare the database " .. describe(settings) .. ": " .. tostring(perr), 0)
        end
    end
    return db
end

-- The open connection of the parameter text; the connection of an earlier,
-- different text is closed, and one that the server has dropped (idle
-- timeout, restart) is opened again. Raises on failure.
function M.open(param)
    if current.db and current.param == param then
        local alive = current.db:ping()
        if alive then return current.db end
        pcall(current.db.close, current.db)
        current.db = nil
    end
    local settings = M.parseParam(param)
    if current.db then pcall(current.db.close, current.db) end
    current.db, current.param = nil, param
    local db = connect(settings, false)
    current.db = db
    return db
end

-- The connection of the last M.open, opened again when it was dropped or
-- failed; an error when no database was ever opened.
function M.last()
    if not current.param then error("no database is open: the service has not been initialised", 0) end
    return M.open(current.param)
end

-- Closes the open connection, if any.
function M.close()
    if current.db then current.db:close() end
    current.db, current.param = nil, nil
end

-- Makes the SQLite database of the parameter text when its file does not
-- exist (its schema, and its sample rows when `withSample` is true) and
-- brings it up to date when it does; the connection is closed again.
function M.createSqlite(param, withSample)
    local settings = M.parseParam(param)
    if settings.driver ~= "SQLite3" then error("only an SQLite database is made by the scripts", 0) end
    local db = connect(settings, withSample and "sample" or "schema")
    db:close()
end

------------------------------------------------------------------------------
-- Results of class kinds

-- A new list of texts of the host's registered class "StringVector".
function M.newStringVector()
    if type(StringVector) == "nil" then error("the host has not registered StringVector", 0) end
    return StringVector()
end

-- Category-id ranges of the script-defined categories (the script category
-- service answers membership for them).
function M.isScriptCategoryId(id)
    return (id >= 10001 and id <= 40000) or (id >= 120001 and id <= 130999)
end

------------------------------------------------------------------------------
-- Script modules

-- Runs the modules of a list from luaScripts/<folder>/; each chunk gets pqdb
-- as its argument. Raises when a module that exists fails to load or run.
function M.loadModules(folder, names)
    for i = 1, #names do
        local path = "../luaScripts/" .. folder .. "/" .. names[i] .. ".lua"
        local f = io.open(path, "rb")
        if f then
            f:close()
            local chunk, err = loadfile(path)
            if not chunk then error(err, 0) end
            chunk(M)
        end
    end
end

return M
