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

-- The list of a JSON array text whose elements are arrays of `width` texts.
-- A JSON object decodes to a table too (one without array keys looks like an
-- empty list), so the text must open with "[" and the table hold no other
-- keys than 1..n. Raises naming `what` when the text is not of that form.
function M.decodeRows(text, what, width)
    local list = M.decode(text, what)
    local isArray = type(list) == "table" and text:match("^%s*%[") ~= nil
    if isArray then
        local n = 0
        for _ in pairs(list) do n = n + 1 end
        isArray = n == #list
    end
    if not isArray then error(what .. " is not a JSON array", 0) end
    for i = 1, #list do
        local row = list[i]
        local ok = type(row) == "table" and #row == width
        if ok then
            for j = 1, width do
                if type(row[j]) ~= "string" then ok = false end
            end
        end
        if not ok then error(what .. ", element " .. i .. " is not an array of " .. width .. " texts", 0) end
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

-- Runs one statement with bound parameters and returns its rows as a list of
-- tables keyed by column name. Raises on failure.
function M.query(db, sql, ...)
    local st, err = db:prepare(sql)
    if not st then error("SQL prepare failed: " .. tostring(err), 0) end
    local ok, xerr = st:execute(...)
    if not ok then
        st:close()
        error("SQL execute failed: " .. tostring(xerr), 0)
    end
    local rows = {}
    for row in st:rows(true) do rows[#rows + 1] = row end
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

local current = { param = nil, db = nil }

-- Creates the schema (and loads the sample data when the SQL folder has
-- them) in an SQLite database that has no schema yet. The check is made
-- again under the write lock, so that two processes opening one new file
-- create it once.
local function hasSchema(db)
    local ok, rows = pcall(M.query, db, "SELECT meta_value FROM pq_meta WHERE meta_key = ?", "schema_version")
    return ok and rows[1] ~= nil
end

local function hasPart(db, part)
    local ok, rows = pcall(M.query, db, "SELECT meta_value FROM pq_meta WHERE meta_key = ?", "schema_" .. part)
    return ok and rows[1] ~= nil
end

local function missingParts(db)
    local missing = {}
    for i = 1, #M.schemaParts do
        local part = M.schemaParts[i]
        if readFile(M.sqlFolder .. part .. ".sql") and not hasPart(db, part) then missing[#missing + 1] = part end
    end
    return missing
end

local function prepareSqlite(db)
    pcall(M.exec, db, "PRAGMA busy_timeout = 5000")
    if hasSchema(db) and #missingParts(db) == 0 then return end
    M.exec(db, "BEGIN IMMEDIATE")
    local ok, err = pcall(function()
        if not hasSchema(db) then
            M.runSqlFile(db, "schema.sql", true)
            M.runSqlFile(db, "sample_data.sql", false)
        end
        local parts = missingParts(db)
        for i = 1, #parts do
            M.runSqlFile(db, parts[i] .. ".sql", true)
            M.runSqlFile(db, parts[i] .. "_data.sql", false)
            M.exec(db, "INSERT INTO pq_meta (meta_key, meta_value) VALUES (?, ?)", "schema_" .. parts[i], "1")
        end
    end)
    if ok then ok, err = pcall(M.exec, db, "COMMIT") end
    if not ok then
        pcall(M.exec, db, "ROLLBACK")
        error(err, 0)
    end
end

local function connect(settings)
    local db, err
    if settings.driver == "SQLite3" then
        db, err = DBI.Connect("SQLite3", settings.database)
    else
        db, err = DBI.Connect("MySQL", settings.database, settings.user, settings.password, settings.host,
            settings.port)
    end
    if not db then error("cannot open the database " .. describe(settings) .. ": " .. tostring(err), 0) end
    db:autocommit(true)
    if settings.driver == "SQLite3" then
        local ok, perr = pcall(prepareSqlite, db)
        if not ok then
            db:close()
            error("cannot prepare the database " .. describe(settings) .. ": " .. tostring(perr), 0)
        end
    end
    return db
end

-- The open connection of the parameter text; the connection of an earlier,
-- different text is closed. Raises on failure.
function M.open(param)
    if current.db and current.param == param then
        local alive = current.db:ping()
        if alive then return current.db end
        current.db:close()
        current.db, current.param = nil, nil
    end
    local settings = M.parseParam(param)
    local db = connect(settings)
    if current.db then current.db:close() end
    current.db, current.param = db, param
    return db
end

-- The connection opened last, or an error when none is open.
function M.last()
    if not current.db then error("no database is open: the service has not been initialised", 0) end
    return current.db
end

-- Closes the open connection, if any.
function M.close()
    if current.db then current.db:close() end
    current.db, current.param = nil, nil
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
