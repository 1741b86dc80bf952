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

------------------------------------------------------------------------------
-- JSON

-- Decodes a JSON text; raises `what` .. " is not valid JSON" on failure.
function M.decode(text, what)
    if type(text) ~= "string" then error(what .. " is not a text", 0) end
    local ok, value = pcall(cjson.decode, text)
    if not ok then error(what .. " is not valid JSON", 0) end
    return value
end

-- True when the decoded table `t` holds no other keys than 1..#t.
local function onlyArrayKeys(t)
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

-- True when a decoded JSON value is a list (a table with only the keys 1..n).
function M.isList(value)
    return type(value) == "table" and onlyArrayKeys(value)
end

-- The list of a JSON array text whose elements are arrays of `width` texts
-- (of `width` to `maxWidth` texts when `maxWidth` is given). Raises naming
-- `what` when the text is not of that form.
function M.decodeRows(text, what, width, maxWidth)
    local list = M.decodeArray(text, what)
    maxWidth = maxWidth or width
    for i = 1, #list do
        local row = list[i]
        local ok = M.isList(row) and #row >= width and #row <= maxWidth
        if ok then
            for j = 1, #row do
                if type(row[j]) ~= "string" then ok = false end
            end
        end
        if not ok then
            local count = tostring(width)
            if maxWidth ~= width then count = width .. " to " .. maxWidth end
            error(what .. ", element " .. i .. " is not an array of " .. count .. " texts", 0)
        end
    end
    return list
end

-- JSON text of a Lua string or number.
function M.jsonValue(value)
    if type(value) == "number" then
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
    if type(value) == "number" then return "'" .. M.jsonValue(value) .. "'" end
    if type(value) == "string" then
        if #value <= 32 and not value:find('[%c"{}\\]') then return "'" .. value .. "'" end
        return "(a text of " .. #value .. " bytes)"
    end
    return "(a " .. type(value) .. ")"
end

-- The largest integer a Lua number holds exactly (2^53).
local EXACT_LIMIT = 9007199254740992

-- The one reader of ids and counts: the number of a Lua number that is a
-- whole number, or of a decimal text (blanks around it and a sign allowed;
-- no hexadecimal, exponent or fraction), when its magnitude is at most 2^53;
-- nil for anything else.
function M.toInteger(value)
    if type(value) == "number" then
        if value == math.floor(value) and value >= -EXACT_LIMIT and value <= EXACT_LIMIT then return value end
        return nil
    end
    if type(value) ~= "string" then return nil end
    local sign, digits = value:match("^%s*([-+]?)(%d+)%s*$")
    if not digits then return nil end
    digits = digits:match("^0*(%d-)$")
    if digits == "" then return 0 end
    if #digits > 16 or (#digits == 16 and digits > "9007199254740992") then return nil end
    local n = tonumber(digits)
    if sign == "-" then n = -n end
    return n
end

-- The canonical decimal text of a signed 64-bit integer given as a decimal
-- text or an exact Lua number (no digit is lost: the value is never read
-- through a double); nil when it is not one.
function M.integerText(value)
    if type(value) == "number" then
        local n = M.toInteger(value)
        return n and string.format("%.0f", n)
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

-- The number of characters of a UTF-8 text, or nil when it is not well
-- formed UTF-8 (overlong forms, surrogates and values above U+10FFFF
-- included).
function M.utf8Length(text)
    if not text:find("[\128-\255]") then return #text end
    local i, n, count = 1, #text, 0
    while i <= n do
        local c = text:byte(i)
        local extra, low, high = 0, 0x80, 0xBF
        if c < 0x80 then
            extra = 0
        elseif c >= 0xC2 and c <= 0xDF then
            extra = 1
        elseif c >= 0xE0 and c <= 0xEF then
            extra = 2
            if c == 0xE0 then low = 0xA0 elseif c == 0xED then high = 0x9F end
        elseif c >= 0xF0 and c <= 0xF4 then
            extra = 3
            if c == 0xF0 then low = 0x90 elseif c == 0xF4 then high = 0x8F end
        else
            return nil
        end
        for k = 1, extra do
            local b = text:byte(i + k)
            if b == nil or b < low or b > high then return nil end
            low, high = 0x80, 0xBF
        end
        i = i + extra + 1
        count = count + 1
    end
    return count
end

-- Checks a text about to be written: a Lua string without NUL bytes, well
-- formed UTF-8, and (when `limit` is given) of at most `limit` characters.
-- Both backends would store such a text alike; raises naming `what`
-- otherwise, before anything is written.
function M.checkText(value, what, limit)
    if type(value) ~= "string" then error(what .. " is not a text", 0) end
    if value:find("\0", 1, true) then error(what .. " holds a NUL byte", 0) end
    local length = M.utf8Length(value)
    if not length then error(what .. " is not UTF-8 text", 0) end
    if limit and length > limit then error(what .. " is longer than " .. limit .. " characters", 0) end
    return value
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
function M.prepare(db, sql)
    local st, err = db:prepare(sql)
    if not st then error("SQL prepare failed: " .. tostring(err), 0) end
    return {
        run = function(...)
            local ok, xerr = st:execute(...)
            if not ok then error("SQL execute failed: " .. tostring(xerr), 0) end
        end,
        close = function() st:close() end,
    }
end

-- The text columns of a table with their limits, read from the declared
-- column types alike on both backends: VARCHAR(n) and CHAR(n) hold n
-- characters, TEXT 65535 bytes (counted as characters here: a text of that
-- many is refused either way). Kept per connection.
local columnLimitCache = setmetatable({}, { __mode = "k" })
local connectionDriver = setmetatable({}, { __mode = "k" })

local function columnLimits(db, tableName)
    local cache = columnLimitCache[db]
    if not cache then
        cache = {}
        columnLimitCache[db] = cache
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
    local limits = {}
    for i = 1, #rows do
        local name, kind = tostring(rows[i].name), tostring(rows[i].type):lower()
        local n = kind:match("^%s*n?v?a?r?char%s*%(%s*(%d+)%s*%)")
        if n then
            limits[name] = tonumber(n)
        elseif kind:match("text") then
            limits[name] = 65535
        end
    end
    cache[tableName] = limits
    return limits
end

-- A prepared INSERT of the listed columns of a table, run many times; close
-- it when done. Every text value is checked (M.checkText) against its
-- column before it is written, so that both backends refuse alike what one
-- of them would store (a NUL byte, text that is not UTF-8, a text longer
-- than its column).
function M.inserter(db, tableName, columns)
    local limits = columnLimits(db, tableName)
    local marks = {}
    for i = 1, #columns do marks[i] = "?" end
    local statement = M.prepare(db, "INSERT INTO " .. tableName .. " (" .. table.concat(columns, ", ")
        .. ") VALUES (" .. table.concat(marks, ", ") .. ")")
    return {
        run = function(...)
            local values = { ... }
            for i = 1, #columns do
                if type(values[i]) == "string" then
                    M.checkText(values[i], tableName .. "." .. columns[i], limits[columns[i]])
                end
            end
            statement.run(...)
        end,
        close = statement.close,
    }
end

-- Inserts one row (M.inserter, run once).
function M.insert(db, tableName, columns, ...)
    local insert = M.inserter(db, tableName, columns)
    local ok, err = pcall(insert.run, ...)
    insert.close()
    if not ok then error(err, 0) end
end

-- Runs fn(db) in one transaction: committed when fn returns, rolled back
-- (and the error raised again) when it raises.
function M.transaction(db, fn)
    M.exec(db, "BEGIN")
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
-- "sh" would find the rows of "SH" and "600000 " those of "600000". The
-- connection speaks utf8mb4.
local function checkServerDatabase(db, settings)
    M.exec(db, "SET NAMES utf8mb4")
    local rows = M.query(db, "SELECT @@collation_database AS collation")
    local collation = rows[1] and tostring(rows[1].collation) or ""
    if not (collation:match("nopad_bin$") or collation:match("_0900_bin$") or collation == "binary") then
        error("the database " .. describe(settings) .. " compares texts with the collation " .. collation
            .. ": create it with a binary collation without padding (utf8mb4_nopad_bin)", 0)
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
